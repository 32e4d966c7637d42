/*
 * Runs the modal picture dialog on a headless host and checks what it draws, plays and returns. A
 * test first schedules its presses, releases, wheel turns, keys and screen shots at times in
 * microseconds, then calls Choose(), which comes back when the dialog has closed. The shots are
 * therefore filled while Choose() runs and can be examined only after it. The fixture holds the
 * names to list and the buffer the dialog saves the screen in, and its helpers turn a shot back
 * into list lines, so that tests can speak of the entry on top or the highlighted line.
 */
#include "ui/picture_dialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/host/blaster.h"
#include "platform/mouse.h"
#include "sound/sound.h"
#include "unit/files_scratch_dir.h"
#include "unit/ui_modal.h"

namespace zz {
namespace {

using testing::Pixels;

// Where the player points: a line of the list, the buttons.
constexpr int kListX = 280;
int LineY(int line) {
  return 128 + 16 * (line - 1) + 8;
}
// One x serves all four buttons, because they share a column; only y tells them apart.
constexpr int kButtonX = 384;
constexpr int kOkY = 231;
constexpr int kCancelY = 263;
constexpr int kUpY = 164;
constexpr int kDownY = 196;

// Numbers below 10 get one leading zero: entry 1 is PICT01.DOT and entry 100 is PICT100.DOT. That
// is 11 characters at most for the lists used here, so the names fit the 12 columns of a line
// uncut.
std::vector<std::string> Names(int n) {
  std::vector<std::string> names;
  for (int i = 1; i <= n; ++i) {
    const std::string number = std::to_string(i);
    names.push_back("PICT" + std::string(number.size() < 2 ? 1 : 0, '0') + number + ".DOT");
  }
  return names;
}

// The line as the list shows it: a blank, the name in 12 columns, a blank.
std::string Field(const std::string& name) {
  // The name must have at most 12 characters, since the subtraction is unsigned. PICT01.DOT has 10
  // and gets two blanks of padding, which makes 14 columns with the outer blanks: 112 pixels, the
  // x range 232 to 343 that the helpers below scan.
  return " " + name + std::string(12 - name.size(), ' ') + " ";
}

// A test that wants other names than the three default ones must set them before Choose(), and
// TopShown reads the same list afterwards to know what the lines should say.
struct PictureDialogTest : testing::UiModalFixture {
  PictureDialogTest() : saveUnder(64000, 0) {}

  // Blocks until the dialog, and the alert that may follow it, is closed. Whatever is to close
  // them has to be scheduled before this call. An empty result means that no picture was chosen.
  std::string Choose() { return ChoosePicture(m, sound, random, sprites, names, saveUnder); }

  // Line k of the list on the shot shows the name black on the colour.
  bool LineShows(const Pixels& shot, int line, const std::string& name, int background) const {
    return ShowsText(shot, Field(name), 8 + line, 30, 0, background);
  }
  // Blank means the normal list colour in each pixel of the line, so a highlighted empty line does
  // not pass.
  bool LineBlank(const Pixels& shot, int line) const {
    for (int y = 128 + 16 * (line - 1); y < 144 + 16 * (line - 1); ++y)
      for (int x = 232; x <= 343; ++x)
        if (At(shot, x, y) != 3) return false;
    return true;
  }
  // The entry on line 1 when lines 1 to 10 show entries top to top + 9 in the normal colours;
  // 0 when they show no such run.
  int TopShown(const Pixels& shot) const {
    for (int top = 1; top <= static_cast<int>(names.size()); ++top) {
      bool all = true;
      for (int line = 1; line <= 10 && all; ++line) {
        // Lines past the last entry must be blank; without that check a short list could not be
        // told from one with leftovers under it.
        const int e = top + line - 1;
        all = e > static_cast<int>(names.size()) ? LineBlank(shot, line)
                                                 : LineShows(shot, line, names[e - 1], 3);
      }
      if (all) return top;
    }
    return 0;
  }
  // Whether any line shows the highlight colour.
  static bool AnyHighlight(const Pixels& shot) {
    for (int y = 128; y <= 287; ++y)
      for (int x = 232; x <= 343; ++x)
        if (At(shot, x, y) == 12) return true;
    return false;
  }
  // The alert that says no picture was chosen is showing.
  static bool NoPictureAlert(const Pixels& shot) {
    return ShowsText(shot, "You didn't select", 13, 33, 15, 7) &&
           ShowsText(shot, "a picture!", 14, 37, 15, 7) && ShowsText(shot, "Oops", 18, 39, 15, 7);
  }
  // Counts tones of exactly this pitch and length, which a button makes on its release.
  int Clicks() const {
    const std::vector<std::string> tones = Events("tone 500");
    return static_cast<int>(std::count(tones.begin(), tones.end(), std::string("tone 500 0.1")));
  }

  std::vector<std::string> names = Names(3);
  std::vector<uint8_t> saveUnder;
};

// The area is compared in three parts: the window itself, the ten untouched rows above it and the
// columns just outside, x 219 and 428.
TEST_F(PictureDialogTest, OpensOverTheScreenAndCancelPutsEveryPixelBack) {
  const Pixels before = m.screen.pixels;
  Pixels shown{};
  ShotAt(100000, shown);
  ClickAt(200000, kButtonX, kCancelY);
  EXPECT_EQ(Choose(), "");

  // The window from y 115 down, the ten rows above it left as they were.
  for (int x = 220; x <= 427; ++x) {
    for (int y = 105; y <= 114; ++y) ASSERT_EQ(At(shown, x, y), At(before, x, y)) << x << "," << y;
    EXPECT_EQ(At(shown, x, 115), 0);
    EXPECT_EQ(At(shown, x, 300), 0);
  }
  EXPECT_EQ(At(shown, 219, 200), At(before, 219, 200));
  EXPECT_EQ(At(shown, 428, 200), At(before, 428, 200));
  for (int line = 1; line <= 3; ++line) EXPECT_TRUE(LineShows(shown, line, names[line - 1], 3));
  for (int line = 4; line <= 10; ++line) EXPECT_TRUE(LineBlank(shown, line));
  EXPECT_TRUE(ShowsText(shown, "Ok", 15, 48, 15, 7));
  EXPECT_TRUE(ShowsText(shown, "Cancel", 17, 46, 15, 7));
  EXPECT_EQ(At(shown, 384, 158), 15);  // the arrows' tips, at rest
  EXPECT_EQ(At(shown, 384, 202), 15);
  EXPECT_EQ(At(shown, 360, 160), 7);  // the buttons' faces
  EXPECT_EQ(At(shown, 360, 236), 7);

  EXPECT_TRUE(m.screen.pixels == before);
  // The shared buffer holds the 208 x 196 area and keeps its size.
  EXPECT_EQ(saveUnder.size(), 64000u);
  // The buffer starts with width and height as words, low byte first. x 220 to 427 makes 208
  // columns, and y 105 to 300 makes 196 rows, so the ten rows above the window are saved as well.
  EXPECT_EQ(saveUnder[0] | saveUnder[1] << 8, 208);
  EXPECT_EQ(saveUnder[2] | saveUnder[3] << 8, 196);
  EXPECT_EQ(Clicks(), 1);
  EXPECT_EQ(m.mouse.counter, 0);
}

// The start point is not the tip: from (382, 170) the tips lie at x 384, 12 rows up or down.
TEST_F(PictureDialogTest, ArrowsAreWhiteAndFilledFromTheirStartPoint) {
  const struct {
    const char* name;
    void (*draw)(Machine&, int, int);
    int tipY;     // 12 above or below the start
    int beyond;   // the row past the tip
    int widestY;  // the head's widest row, 5 from the start
    int stemY;    // inside the stem
  } cases[] = {{"up", DrawUpArrow, 158, 157, 165, 167},
               {"down", DrawDownArrow, 182, 183, 175, 173}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Painting the whole counted area again removes the arrow of the case before, which would
    // otherwise add to the count of white pixels.
    FillBox(m, 300, 100, 500, 250, 7);
    c.draw(m, 382, 170);
    int white = 0;
    for (int y = 100; y <= 250; ++y)
      for (int x = 300; x <= 500; ++x) white += ReadPixel(m, x, y) == 15;
    // The head has eight rows, 1, 3, 5 and so on to 15 wide, together 64; the stem adds 25.
    // Counting far around the arrow also catches a fill that leaks out of its outline.
    EXPECT_EQ(white, 89);  // a head of 64 pixels and a stem of 5 x 5, filled solid
    EXPECT_EQ(ReadPixel(m, 384, c.tipY), 15);
    EXPECT_EQ(ReadPixel(m, 383, c.tipY), 7);
    EXPECT_EQ(ReadPixel(m, 384, c.beyond), 7);
    EXPECT_EQ(ReadPixel(m, 377, c.widestY), 15);
    EXPECT_EQ(ReadPixel(m, 376, c.widestY), 7);
    EXPECT_EQ(ReadPixel(m, 384, c.stemY), 15);
    EXPECT_EQ(m.mouse.counter, 0);
  }
}

TEST_F(PictureDialogTest, HeldArrowsScrollToTheEndsOfTheListAndShowThePressedLook) {
  // Eleven names leave one line to scroll, so the top can be only 1 or 2, however long an arrow is
  // held.
  names = Names(11);
  Pixels downHeld{}, atEnd{}, upHeld{}, atStart{};
  host.SchedulePress(100000, kButtonX, kDownY);
  // Taken 50 ms after the press: the first line must scroll at once, not after a delay.
  ShotAt(150000, downHeld);
  host.ScheduleRelease(1000000, kButtonX, kDownY);
  ShotAt(1100000, atEnd);
  host.SchedulePress(1200000, kButtonX, kUpY);
  ShotAt(1250000, upHeld);
  host.ScheduleRelease(2000000, kButtonX, kUpY);
  ShotAt(2100000, atStart);
  ClickAt(2200000, kButtonX, kCancelY);
  EXPECT_EQ(Choose(), "");

  EXPECT_EQ(TopShown(downHeld), 2);
  EXPECT_EQ(TopShown(atEnd), 2);
  EXPECT_EQ(TopShown(upHeld), 1);
  EXPECT_EQ(TopShown(atStart), 1);
  // Down pressed: sunken, its arrow one pixel right and down (tip at 385,203).
  EXPECT_EQ(At(downHeld, 352, 185), 7);
  EXPECT_EQ(At(downHeld, 385, 203), 15);
  EXPECT_EQ(At(atEnd, 352, 185), 8);
  EXPECT_EQ(At(atEnd, 385, 203), 7);
  EXPECT_EQ(At(atEnd, 384, 202), 15);
  // Up pressed: tip at 385,159.
  EXPECT_EQ(At(upHeld, 352, 153), 7);
  EXPECT_EQ(At(upHeld, 384, 158), 7);
  EXPECT_EQ(At(upHeld, 385, 159), 15);
  EXPECT_EQ(At(atStart, 352, 153), 8);
  EXPECT_EQ(At(atStart, 384, 158), 15);
  EXPECT_EQ(Clicks(), 3);  // every release of a pressed button clicks
}

TEST_F(PictureDialogTest, AHeldArrowScrollsAboutFifteenLinesASecondAndStopsOnRelease) {
  // With 30 names the top could go to 21. One second of scrolling reaches about 16, so the end of
  // the list does not cut the measurement short.
  names = Names(30);
  Pixels afterOneSecond{}, released{}, later{};
  host.SchedulePress(100000, kButtonX, kDownY);
  ShotAt(1100000, afterOneSecond);
  host.ScheduleRelease(1150000, kButtonX, kDownY);
  ShotAt(1300000, released);
  ShotAt(1800000, later);
  ClickAt(1900000, kButtonX, kCancelY);
  Choose();
  const int top = TopShown(afterOneSecond);
  EXPECT_GE(top, 1 + 14);
  EXPECT_LE(top, 1 + 16);
  // The button stays down 50 ms after the first shot, time enough for one more line but not for
  // two.
  EXPECT_GE(TopShown(released), top);
  EXPECT_LE(TopShown(released), top + 1);
  EXPECT_EQ(TopShown(later), TopShown(released));
}

TEST_F(PictureDialogTest, TheWheelScrollsOneLineANotchAsFarAsTheArrowsGo) {
  // Fourteen names let the top run from 1 to 5. The turns take it from 1 to 4, from 4 to 5 where
  // it stops, back to 4, and then to 1, where the rest of the nine is dropped.
  names = Names(14);
  Pixels selected{}, oneDown{}, atEnd{}, oneUp{}, atStart{};
  host.ScheduleWheel(50000, 3);
  ShotAt(100000, oneDown);
  ClickAt(150000, kListX, LineY(2));
  ShotAt(200000, selected);
  host.ScheduleWheel(250000, 5);  // four lines are left to show
  ShotAt(300000, atEnd);
  host.ScheduleWheel(350000, -1);
  ShotAt(400000, oneUp);
  host.ScheduleWheel(450000, -9);
  ShotAt(500000, atStart);
  ClickAt(600000, kButtonX, kOkY);
  host.ScheduleKey(1200000, "\r");
  EXPECT_EQ(Choose(), "");  // the scroll forgot the chosen line: the alert, and no picture

  EXPECT_EQ(TopShown(oneDown), 4);
  EXPECT_TRUE(LineShows(selected, 2, names[4], 12));
  EXPECT_EQ(TopShown(atEnd), 5);
  EXPECT_FALSE(AnyHighlight(atEnd));
  EXPECT_EQ(TopShown(oneUp), 4);
  EXPECT_EQ(TopShown(atStart), 1);
  EXPECT_EQ(Clicks(), 2);  // Ok and the alert's button only: the wheel is no button
}

TEST_F(PictureDialogTest, TheWheelTurnedBeforeTheDialogOpensMovesNothing) {
  names = Names(14);
  Pixels shown{};
  // The main screen's pass takes the turn into the driver, which keeps it for no one.
  host.ScheduleWheel(0, 2);
  int count = 0, x = 0, y = 0;
  MousePresses(m, count, x, y);
  // Makes sure that the turn really waits in the driver; otherwise an unmoved list would prove
  // nothing.
  ASSERT_EQ(m.mouse.wheel_lines, 2);
  ShotAt(100000, shown);
  ClickAt(200000, kButtonX, kCancelY);
  Choose();
  EXPECT_EQ(TopShown(shown), 1);
}

TEST_F(PictureDialogTest, ADoubleClickOnANameChoosesItAsOkDoes) {
  names = Names(14);
  host.SchedulePress(100000, kListX, LineY(3));
  host.ScheduleRelease(120000, kListX, LineY(3));
  // The last argument marks this press as the second of a double-click.
  host.SchedulePress(200000, kListX, LineY(3), 2);
  host.ScheduleRelease(220000, kListX, LineY(3));
  ClickAt(900000, kButtonX, kCancelY);  // not needed when the double-click chose
  EXPECT_EQ(Choose(), names[2]);
  // The clock shows that the dialog closed before the Cancel click was due.
  EXPECT_LT(host.NowMicros(), 900000);
}

TEST_F(PictureDialogTest, ADoubleClickAcrossTwoNamesOnlyChoosesTheSecond) {
  names = Names(14);
  Pixels shot{};
  host.SchedulePress(100000, kListX, LineY(3));
  host.ScheduleRelease(120000, kListX, LineY(3));
  host.SchedulePress(200000, kListX, LineY(4), 2);
  host.ScheduleRelease(220000, kListX, LineY(4));
  ShotAt(300000, shot);
  ClickAt(400000, kButtonX, kCancelY);
  EXPECT_EQ(Choose(), "");
  EXPECT_TRUE(LineShows(shot, 4, names[3], 12));
}

TEST_F(PictureDialogTest, TheListEndsAtEntry100) {
  names = Names(105);
  Pixels end{};
  host.SchedulePress(100000, kButtonX, kDownY);
  // Held for 8.9 seconds, at about 15 lines a second, the arrow has far more time than the 90
  // steps to the last top need.
  host.ScheduleRelease(9000000, kButtonX, kDownY);
  ShotAt(9100000, end);
  ClickAt(9200000, kButtonX, kCancelY);
  Choose();
  for (int line = 1; line <= 10; ++line) EXPECT_TRUE(LineShows(end, line, names[89 + line], 3));
}

TEST_F(PictureDialogTest, ScrollingForgetsTheSelectionAndOkThenSaysNoneWasChosen) {
  names = Names(11);
  const Pixels before = m.screen.pixels;
  Pixels selected{}, scrolled{}, alert{};
  ClickAt(100000, kListX, LineY(3));
  ShotAt(150000, selected);
  host.SchedulePress(200000, kButtonX, kDownY);
  host.ScheduleRelease(230000, kButtonX, kDownY);  // seen after one line
  ShotAt(300000, scrolled);
  ClickAt(400000, kButtonX, kOkY);
  ShotAt(900000, alert);
  host.ScheduleKey(1000000, "\r");
  EXPECT_EQ(Choose(), "");

  EXPECT_TRUE(LineShows(selected, 3, names[2], 12));
  EXPECT_TRUE(LineShows(selected, 2, names[1], 3));
  EXPECT_EQ(TopShown(scrolled), 2);
  EXPECT_FALSE(AnyHighlight(scrolled));
  // The dialog has put the screen back before the alert opens over it.
  EXPECT_TRUE(NoPictureAlert(alert));
  // These rows belonged to the dialog and lie above the alert, so they show the restored screen
  // while the alert is still open.
  for (int y = 105; y < 165; ++y)
    for (int x = 220; x <= 427; ++x) ASSERT_EQ(At(alert, x, y), At(before, x, y)) << x << "," << y;
  EXPECT_TRUE(m.screen.pixels == before);
}

TEST_F(PictureDialogTest, AClickOnAnEmptyLineClearsTheSelection) {
  Pixels cleared{}, alert{};
  ClickAt(100000, kListX, LineY(2));
  ClickAt(200000, kListX, LineY(7));
  ShotAt(300000, cleared);
  ClickAt(400000, kButtonX, kOkY);
  ShotAt(900000, alert);
  host.ScheduleKey(1000000, "\r");
  EXPECT_EQ(Choose(), "");
  EXPECT_TRUE(LineShows(cleared, 2, names[1], 3));
  EXPECT_TRUE(LineBlank(cleared, 7));
  EXPECT_FALSE(AnyHighlight(cleared));
  EXPECT_TRUE(NoPictureAlert(alert));
}

TEST_F(PictureDialogTest, WithoutPicturesNothingCanBeChosen) {
  names.clear();
  const struct {
    const char* name;
    int closeY;
    bool alert;
  } cases[] = {{"Ok", kOkY, true}, {"Cancel", kCancelY, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Pixels before = m.screen.pixels;
    // Both cases run on one host whose clock goes on, so the times of the second must count from
    // the present moment.
    const int64_t t = host.NowMicros();
    Pixels list{}, after{};
    ClickAt(t + 100000, kListX, LineY(1));
    ShotAt(t + 200000, list);
    ClickAt(t + 300000, kButtonX, c.closeY);
    ShotAt(t + 800000, after);
    host.ScheduleKey(t + 900000, "\r");
    EXPECT_EQ(Choose(), "");
    for (int line = 1; line <= 10; ++line) EXPECT_TRUE(LineBlank(list, line));
    EXPECT_EQ(NoPictureAlert(after), c.alert);
    EXPECT_TRUE(m.screen.pixels == before);
  }
}

// The press alone selects the line, and Ok acts on a release over it even though the button never
// went down.
TEST_F(PictureDialogTest, APressOnTheListAndAReleaseOverOkChoosesThePicture) {
  host.SchedulePress(100000, kListX, LineY(2));
  host.ScheduleRelease(200000, kButtonX, kOkY);
  EXPECT_EQ(Choose(), names[1]);
  EXPECT_TRUE(Events("tone").empty());  // no button was pressed, and no alert
}

TEST_F(PictureDialogTest, OkReleasedOutsidePopsUpWithTheClickAndTheDialogStaysOpen) {
  Pixels pressed{}, popped{};
  host.SchedulePress(100000, kButtonX, kOkY);
  ShotAt(150000, pressed);
  host.ScheduleRelease(200000, 300, 400);
  ShotAt(250000, popped);
  // A release over the down arrow that was never pressed does nothing.
  host.ScheduleRelease(300000, kButtonX, kDownY);
  ClickAt(400000, kButtonX, kCancelY);
  EXPECT_EQ(Choose(), "");
  EXPECT_EQ(At(pressed, 352, 220), 7);
  EXPECT_EQ(At(pressed, 353, 221), 8);
  // The caption stays in place when the button is pressed, unlike the arrows, which move by a
  // pixel.
  EXPECT_TRUE(ShowsText(pressed, "Ok", 15, 48, 15, 7));
  EXPECT_EQ(At(popped, 352, 220), 8);
  EXPECT_EQ(At(popped, 353, 221), 15);
  EXPECT_TRUE(LineShows(popped, 1, names[0], 3));
  // One click for Ok, though released elsewhere, and one for Cancel; the stray release over the
  // down arrow adds none.
  EXPECT_EQ(Clicks(), 2);
  EXPECT_TRUE(Events("tone 19").empty());  // no alert
}

TEST_F(PictureDialogTest, NamesFillTwelveColumnsAndLongerOnesAreCut) {
  names = {"ABCDEFGHIJKL", "ABCDEFGHIJKLMNOP", "SHORT"};
  Pixels shown{};
  ShotAt(50000, shown);
  ClickAt(100000, kListX, LineY(2));
  ClickAt(200000, kButtonX, kOkY);
  // The cut is for display only: the full name of 16 characters comes back.
  EXPECT_EQ(Choose(), "ABCDEFGHIJKLMNOP");
  EXPECT_TRUE(ShowsText(shown, " ABCDEFGHIJKL ", 9, 30, 0, 3));
  EXPECT_TRUE(ShowsText(shown, " ABCDEFGHIJKL ", 10, 30, 0, 3));
  EXPECT_TRUE(ShowsText(shown, " SHORT        ", 11, 30, 0, 3));
}

TEST_F(PictureDialogTest, WithACardTheEffectPlaysBeforeTheDialogIsDrawn) {
  testing::ScratchDir dir;
  host.conditions.env["BLASTER"] = kUsualBlaster;
  testing::WriteTextFile("dots.pow", testing::ClickBank());
  // Each name of the group gets a file, so the test holds whichever effect is picked.
  for (const std::string& name : EffectNames(EffectGroup::kPictureDialog))
    testing::WriteTextFile(name + ".WAV", testing::WaveFile(5513));  // half a second
  InitSound(m, sound);
  ASSERT_NE(sound.soundCard, 0);
  const Pixels before = m.screen.pixels;
  Pixels during{}, after{};
  // The first shot falls inside the half second of the effect and must show the untouched screen;
  // the second falls after it, with the dialog drawn.
  ShotAt(host.NowMicros() + 300000, during);
  ShotAt(host.NowMicros() + 700000, after);
  ClickAt(host.NowMicros() + 800000, kButtonX, kCancelY);
  EXPECT_EQ(Choose(), "");
  EXPECT_TRUE(during == before);
  EXPECT_TRUE(LineShows(after, 1, names[0], 3));
  const auto wavs = Events("wav ");
  ASSERT_EQ(wavs.size(), 1u);
  const auto& group = EffectNames(EffectGroup::kPictureDialog);
  // Takes off the leading "wav " and the last four characters, the extension, to leave the bare
  // name as the group lists it.
  EXPECT_NE(std::find(group.begin(), group.end(), wavs[0].substr(4, wavs[0].size() - 8)),
            group.end());
  EXPECT_EQ(Events("bank"), std::vector<std::string>{"bank 1"});
  EXPECT_TRUE(m.screen.pixels == before);
}

}  // namespace
}  // namespace zz
