#include "ui/alert.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/fm.h"
#include "platform/host/blaster.h"
#include "sound/music.h"
#include "sound/sound.h"
#include "unit/files_scratch_dir.h"
#include "unit/host_log.h"
#include "unit/ui_modal.h"

namespace zz {
namespace {

using testing::Pixels;

// The column is 41 - n / 2 with a half rounded to the even neighbour: 1 gives 40.5 and so 40, 3
// gives 39.5 and so 40 as well, 5 gives 38.5 and so 38.
TEST(AlertTextColumn, CentresOnColumn41WithHalvesGoingToTheEvenColumn) {
  const struct {
    int n;
    int column;
  } cases[] = {{0, 41}, {1, 40}, {3, 40}, {4, 39}, {5, 38}, {9, 36}, {15, 34}, {16, 33}, {17, 32}};
  for (const auto& c : cases) EXPECT_EQ(AlertTextColumn(c.n), c.column) << c.n;
}

struct AlertTest : testing::UiModalFixture {
  // Runs the box; the player presses Enter `after_us` from now.
  void ShowClosedByEnter(int icon, const std::string& line1, const std::string& line2,
                         const std::string& caption, int64_t after_us = 500000) {
    // The key has to be scheduled before the call, as nothing after ShowAlert runs until the box
    // is closed.
    host.ScheduleKey(host.NowMicros() + after_us, "\r");
    ShowAlert(m, sound, random, sprites, icon, line1, line2, caption);
  }

  // Whether the button on the shot has the pressed look: a light grey outer edge, the shadow at
  // the top left and the light at the bottom right.
  static bool ButtonDown(const Pixels& shot) {
    // The button's frame is 64 by 22 at (287, 268), so (350, 289) is its last column and row: 287
    // + 63 and 268 + 21.
    return At(shot, 287, 268) == 7 && At(shot, 288, 269) == 8 && At(shot, 350, 289) == 15;
  }
  static bool ButtonUp(const Pixels& shot) {
    return At(shot, 287, 268) == 8 && At(shot, 288, 269) == 15 && At(shot, 350, 289) == 8;
  }
};

// The text as DrawText writes it in the 8x16 font from column 1, moved to start at pixel x of
// that row: a caption that does not start on a cell edge.
void PlaceText(Machine& want, const std::string& text, int row, int x) {
  HeadlessHost other_host;
  Machine cells(other_host);
  SetGraphicsMode(cells);
  DrawText(cells, text, row, 1, 15, 7, 3);
  for (int y = (row - 1) * 16; y < row * 16; ++y)
    for (int i = 0; i < 8 * static_cast<int>(text.size()); ++i) {
      want.screen.pixels[static_cast<size_t>(y * kScreenWidth + x + i)] =
          cells.screen.pixels[static_cast<size_t>(y * kScreenWidth + i)];
    }
}

TEST_F(AlertTest, BoxShowsIconLinesAndButtonInTheirCells) {
  const struct {
    const char* name;
    int icon;
    std::string line1, line2, caption;
    int column1, column2, captionX;
  } cases[] = {
      // The icon moves both lines one column right; the caption stays where it is.
      // "Oops" at column 39 starts at x = 304, inside the button.
      {"icon, empty second line", -1, "Picture missing", "", "Oops", 35, 0, 304},
      // A caption of an odd length is centred on x 320 exactly, half a cell along.
      {"no icon, two lines", 0, "Picture missing", "opening picture!", "Try again", 34, 33, 284},
      {"icon, two lines", -1, "You didn't select", "a picture!", "Oops", 33, 37, 304},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // What the box should look like: the panel, the icon, the lines and the button.
    HeadlessHost other_host;
    Machine want(other_host);
    SetGraphicsMode(want);
    want.screen.pixels = m.screen.pixels;
    DrawPanel(want, 220, 165, 200, 150);
    if (c.icon != 0) ShowIcon(want, sprites.iconAlert, 235, 190);
    DrawText(want, c.line1, 13, c.column1, 15, 7, 3);
    if (!c.line2.empty()) DrawText(want, c.line2, 14, c.column2, 15, 7, 3);
    DrawRaisedFrame(want, 287, 268, 64, 22, -1);
    PlaceText(want, c.caption, 18, c.captionX);

    const Pixels before = m.screen.pixels;
    Pixels shown{};
    ShotAt(host.NowMicros() + 450000, shown);
    ShowClosedByEnter(c.icon, c.line1, c.line2, c.caption);
    EXPECT_TRUE(shown == want.screen.pixels);
    if (c.captionX % 8 == 0) {
      EXPECT_TRUE(ShowsText(shown, c.caption, 18, c.captionX / 8 + 1, 15, 7));
    }
    EXPECT_TRUE(m.screen.pixels == before);
  }
}

TEST_F(AlertTest, OnlyAReleaseOnTheButtonOrEnterClosesTheBox) {
  const Pixels before = m.screen.pixels;
  Pixels pressed{}, movedOff{}, afterKeys{}, enterDown{};
  host.SchedulePress(500000, 300, 280);
  ShotAt(510000, pressed);
  host.ScheduleRelease(520000, 200, 100);  // moved off the button
  ShotAt(530000, movedOff);
  // Releases just outside the points the button reacts to.
  host.ScheduleRelease(540000, 286, 280);
  host.ScheduleRelease(545000, 352, 280);
  host.ScheduleRelease(550000, 300, 267);
  host.ScheduleRelease(555000, 300, 290);
  host.ScheduleKey(600000, "\x1b");
  host.ScheduleKey(610000, "a");
  // The length is given because the text starts with a zero byte, which would otherwise end it at
  // once.
  host.ScheduleKey(620000, std::string("\0\x3b", 2));  // F1
  ShotAt(650000, afterKeys);
  host.ScheduleKey(700000, "\r");
  // Enter comes at 700000 and holds the button for at least 87000, so a shot at 750000 falls
  // inside the hold.
  ShotAt(750000, enterDown);
  ShowAlert(m, sound, random, sprites, -1, "Printer is", "off-line!", "Oops");

  EXPECT_TRUE(ButtonDown(pressed));
  EXPECT_TRUE(ShowsText(pressed, "Oops", 18, 39, 15, 7));  // the caption stays as it was
  EXPECT_TRUE(ButtonUp(movedOff));
  // Equal pictures show both that the box is still open and that neither the near misses nor the
  // keys redrew the button.
  EXPECT_TRUE(afterKeys == movedOff);
  EXPECT_TRUE(ButtonDown(enterDown));
  // Enter keeps the button down for 2525 line waits before the box closes.
  EXPECT_GE(host.NowMicros(), 700000 + 87000);
  EXPECT_TRUE(m.screen.pixels == before);
}

// Only the place of the release counts, not where the press began. The point (351, 289) is still
// on the button, while 352 and 290 in the test above are already off it.
TEST_F(AlertTest, APressOffTheButtonAndAReleaseOnItCloseTheBox) {
  host.SchedulePress(500000, 100, 100);
  host.ScheduleRelease(520000, 351, 289);
  ShowAlert(m, sound, random, sprites, -1, "Printer is", "off-line!", "Oops");
  EXPECT_GE(host.NowMicros(), 520000);
  // A hold as long as the one after Enter would end at 520000 + 87000 = 607000, so this limit
  // shows that a release closes the box without it.
  EXPECT_LT(host.NowMicros(), 600000);
}

TEST_F(AlertTest, TheScreenIsPutBackExactlyAlsoUnderTextThatRunsPastTheBox) {
  const std::string wide(40, 'W');
  const std::string wrapping(100, 'M');  // runs on into the next row past the last column
  // With the icon, 23 characters start at column 31, which is x = 240, and their cells run to x =
  // 423, just past the panel's edge at 420. Without the icon they would end at 415 and fit.
  const struct {
    const char* name;
    int icon;
    std::string line1, line2, caption;
    bool spills;  // the text runs past the box
  } cases[] = {
      {"fits", -1, "Error  3 while", "opening picture!", "Oops", false},
      {"23 characters with the icon", -1, std::string(23, 'A'), "", "Oops", true},
      {"wide first line", -1, wide, "opening picture!", "Oops", true},
      {"wide second line", 0, "Error", wide, "Oops", true},
      {"wide caption", -1, "Error", "", wide, true},
      {"line longer than the screen is wide", -1, wrapping, wrapping, "Oops", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Pixels before = m.screen.pixels;
    Pixels shown{};
    ShotAt(host.NowMicros() + 450000, shown);
    ShowClosedByEnter(c.icon, c.line1, c.line2, c.caption);
    int changedOutside = 0;
    for (int y = 0; y < kScreenHeight; ++y)
      for (int x = 0; x < kScreenWidth; ++x)
        if ((x < 220 || x > 420 || y < 165 || y > 315) && At(shown, x, y) != At(before, x, y))
          ++changedOutside;
    // This proves that the spilling cases really drew outside the panel; otherwise the check that
    // the screen is restored would say nothing about that area.
    EXPECT_EQ(changedOutside > 0, c.spills);
    EXPECT_TRUE(m.screen.pixels == before);
  }
}

TEST_F(AlertTest, ThePointerShowsWhileTheBoxWaitsAndIsHiddenAgainAfterwards) {
  for (int caller : {0, -1, -3}) {
    SCOPED_TRACE(caller);
    m.mouse.counter = caller;
    // A value the counter is not expected to take, so the test fails if the callback never runs.
    int waiting = 99;
    host.ScheduleAction(host.NowMicros() + 450000, [&] { waiting = m.mouse.counter; });
    ShowClosedByEnter(-1, "You didn't select", "a picture!", "Oops");
    EXPECT_EQ(waiting, 0);
    EXPECT_EQ(m.mouse.counter, caller);
  }
}

TEST_F(AlertTest, WithoutACardTheSpeakerPlaysBABAndTheClickWhenTheBoxCloses) {
  // Enter comes a full second in, which leaves the three notes time to be logged before the click.
  ShowClosedByEnter(-1, "You didn't select", "a picture!", "Oops", 1000000);
  std::vector<int> hz;
  std::vector<int64_t> ms;
  for (const LogRecord& tone : testing::LoggedRecords(host.log(), "tone ")) {
    ms.push_back(tone.ms);
    // Skips the five characters of "tone "; atoi then stops at the space before the duration, so
    // "tone 1982 1.96875" gives 1982.
    hz.push_back(std::atoi(tone.event.c_str() + 5));
  }
  ASSERT_EQ(hz.size(), 3u + 6u);
  // B, A, B of the high octave, then the rising click once Enter has closed the box.
  EXPECT_NEAR(hz[0], 1982, 10);
  EXPECT_NEAR(hz[1], 1762, 10);
  EXPECT_NEAR(hz[2], 1982, 10);
  EXPECT_LT(ms[2], 1000);
  for (size_t i = 0; i < 6; ++i) {
    // The click climbs in six steps of 200 Hz, from 500 to 1500.
    EXPECT_EQ(hz[3 + i], 500 + 200 * static_cast<int>(i));
    EXPECT_GE(ms[3 + i], 1000);
  }
  // Nothing paused the music; the resume at the close is harmless.
  EXPECT_TRUE(Events("music pause").empty());
}

TEST_F(AlertTest, WithACardTheTuneStaysPausedUntilTheBoxCloses) {
  testing::ScratchDir dir;
  // The card's setting and the sound files are put in place before InitSound and UpdateMusic run.
  // The ASSERTs after them end the test early if there is no card or no tune to pause.
  host.conditions.env["BLASTER"] = kUsualBlaster;
  testing::WriteTextFile("LONG.CMF", testing::Tune(96 * 60));
  testing::WriteTextFile("dots.pow", testing::ClickBank());
  // Every effect of the group gets a file, as the box may play any one of them.
  for (const std::string& name : EffectNames(EffectGroup::kAlert))
    testing::WriteTextFile(name + ".WAV", testing::WaveFile(1103));
  InitSound(m, sound);
  UpdateMusic(m, sound, random);
  ASSERT_NE(sound.soundCard, 0);
  ASSERT_NE(sound.musicOn, 0);
  ASSERT_EQ(Events("music start"), std::vector<std::string>{"music start LONG.CMF"});

  std::vector<bool> paused;
  // All three samples are taken before the release at 1620000 closes the box. Comparing with three
  // trues below also shows that each callback ran.
  for (int64_t at : {50000, 300000, 1500000})
    host.ScheduleAction(at, [&] { paused.push_back(m.audio.fm->paused()); });
  host.SchedulePress(1600000, 300, 280);
  host.ScheduleRelease(1620000, 300, 280);
  ShowAlert(m, sound, random, sprites, -1, "Error  3 while", "opening picture!", "Oops");
  EXPECT_EQ(paused, std::vector<bool>(3, true));
  EXPECT_FALSE(m.audio.fm->paused());

  std::vector<std::string> order;
  for (const LogRecord& record : host.log()) {
    const std::string& event = record.event;
    if (event == "music pause" || event == "music resume" || event.rfind("bank", 0) == 0) {
      order.push_back(event);
    } else if (event.rfind("wav ", 0) == 0) {
      // Takes off "wav " in front and ".WAV" behind, four characters each, to leave the bare
      // effect name.
      const std::string name = event.substr(4, event.size() - 8);
      const auto& group = EffectNames(EffectGroup::kAlert);
      EXPECT_NE(std::find(group.begin(), group.end(), name), group.end()) << event;
      // The name is dropped so that the expected order holds whichever effect was played.
      order.push_back("wav");
    }
    if (event == "music resume") {
      // The release at 1620000 microseconds is 1620 in the log's milliseconds, so the music may
      // not resume while the box is still open.
      EXPECT_GE(record.ms, 1620);
    }
  }
  EXPECT_EQ(order, (std::vector<std::string>{"music pause", "wav", "bank 1", "music resume"}));
}

}  // namespace
}  // namespace zz
