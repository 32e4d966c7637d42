// The title window that opens the game and the goodbye that ends it, as a player sees and hears
// them: the real game on the headless host.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "app/game.h"
#include "app/tool_panel.h"
#include "scenario/game_run.h"
#include "scenario/play_run.h"
#include "ui/widgets.h"
#include "unit/audio_measure.h"
#include "unit/sound_files.h"

namespace zz {
namespace {

using testing::At;
using testing::GameRun;
using testing::kTitleGoneMs;
using testing::Pixels;

// The "Ok" button: its frame corner and a point inside it.
constexpr int kOkX = 465;
constexpr int kOkY = 315;
constexpr int kOnOkX = 496;
constexpr int kOnOkY = 326;

// The main screen as the start-up draws it under the title: the tool panel with its five
// buttons and the white picture area.
Pixels MainScreen() {
  HeadlessHost host;
  Machine m(host);
  host.Attach(m);
  SetGraphicsMode(m);
  Game g(m);
  FillSpriteBank(g.sprites);
  DrawToolPanel(g);
  return m.screen.pixels;
}

// True when the screen shows the text in its cells of the 8x16 font, foreground on background.
bool ShowsText(const Pixels& p, const std::string& text, int row, int column, int foreground,
               int background) {
  HeadlessHost host;
  Machine m(host);
  host.Attach(m);
  SetGraphicsMode(m);
  DrawText(m, text, row, column, foreground, background, 3);
  const int x0 = (column - 1) * 8;
  const int y0 = (row - 1) * 16;
  for (int y = y0; y < y0 + 16; ++y) {
    for (int x = x0; x < x0 + 8 * static_cast<int>(text.size()); ++x) {
      if (At(p, x, y) != ReadPixel(m, x, y)) return false;
    }
  }
  return true;
}

bool OkRaised(const Pixels& p) {
  return At(p, kOkX, kOkY) == 8 && At(p, kOkX + 1, kOkY + 1) == 15 &&
         At(p, kOkX + 63, kOkY + 21) == 8;
}

bool OkSunken(const Pixels& p) {
  return At(p, kOkX, kOkY) == 7 && At(p, kOkX + 1, kOkY + 1) == 8 &&
         At(p, kOkX + 63, kOkY + 21) == 15;
}

// The title window as it waits, with the run's title picture or, when it could not be opened,
// the panel's face where it would be.
void ExpectTitleWindow(const Pixels& p, bool with_picture) {
  // The panel from (130,115) to (600,370) with its groove; the white area around it.
  EXPECT_EQ(At(p, 130, 115), 0);
  EXPECT_EQ(At(p, 600, 370), 0);
  EXPECT_EQ(At(p, 135, 250), 8);
  EXPECT_EQ(At(p, 595, 250), 15);
  EXPECT_EQ(At(p, 129, 250), 15);
  EXPECT_EQ(At(p, 601, 250), 15);
  EXPECT_EQ(At(p, 300, 371), 15);
  // The raised edge around the picture, (142,128) to (415,356).
  EXPECT_EQ(At(p, 142, 128), 8);
  EXPECT_EQ(At(p, 143, 129), 15);
  EXPECT_EQ(At(p, 414, 355), 8);
  EXPECT_EQ(At(p, 415, 356), 8);
  if (with_picture) {
    // The picture's black outline from (144,130) to (413,354), light cyan inside.
    EXPECT_EQ(At(p, testing::kTitleLeft, testing::kTitleTop), 0);
    EXPECT_EQ(At(p, 145, 131), 11);
    EXPECT_EQ(At(p, 413, 354), 0);
    EXPECT_EQ(At(p, 412, 300), 11);
  } else {
    EXPECT_EQ(At(p, 144, 130), 7);
    EXPECT_EQ(At(p, 300, 200), 7);
  }
  EXPECT_TRUE(ShowsText(p, "V1.31", 22, 24, 0, 15)) << "the version";
  EXPECT_TRUE(OkRaised(p));
  EXPECT_EQ(At(p, 470, 333), 7) << "the button's face";
  EXPECT_TRUE(ShowsText(p, "Ok", 21, 62, 15, 7)) << "the caption";
}

TEST(Title, OpensOverTheMainScreenAndPutsItBackExactly) {
  GameRun run;
  const size_t open = run.ShotAt(50);
  const size_t after = run.ShotAt(kTitleGoneMs);
  run.Run(kTitleGoneMs + 100);
  {
    SCOPED_TRACE("open");
    ExpectTitleWindow(run.shot(open), true);
  }
  EXPECT_TRUE(run.shot(after) == MainScreen()) << "the main screen is not as it was";
  // The unpacked title picture is gone.
  EXPECT_FALSE(std::filesystem::exists(run.dir() / "PICTURE.$$$"));
}

TEST(Title, EnterPressesTheButtonForAMomentAndCloses) {
  // With the card the window waits from 100 ms on, when the greeting has been tried; Enter is
  // there already.
  GameRun run;
  const size_t pressed = run.ShotAt(110);
  const size_t still = run.ShotAt(180);
  const size_t closed = run.ShotAt(200);
  run.Run(300);
  EXPECT_TRUE(OkSunken(run.shot(pressed)));
  EXPECT_TRUE(ShowsText(run.shot(pressed), "Ok", 21, 62, 15, 7)) << "the caption stays";
  EXPECT_TRUE(OkSunken(run.shot(still))) << "100 delay units are about 87 ms";
  EXPECT_TRUE(run.shot(closed) == MainScreen());
}

TEST(Title, OtherKeysLeaveItOpen) {
  GameRun run;
  run.dismiss_title = false;
  for (const char* key : {"\x1b", " ", "a", "\n"}) run.host.ScheduleKey(150 * 1000, key);
  const size_t shot = run.ShotAt(400);
  int pointer_counter = -99;
  run.host.ScheduleAction(400 * 1000, [&] { pointer_counter = run.host.machine()->mouse.counter; });
  run.Run(500);
  ExpectTitleWindow(run.shot(shot), true);
  EXPECT_EQ(pointer_counter, 0) << "the pointer shows while the window waits";
}

struct PointerCase {
  const char* name;
  int press_x, press_y;
  int release_x, release_y;
  bool held;    // the button is drawn pressed between press and release
  bool closes;  // the release ends the window
};

class TitleButton : public ::testing::TestWithParam<PointerCase> {};

TEST_P(TitleButton, ActsOnTheRelease) {
  const PointerCase& c = GetParam();
  GameRun run;
  run.dismiss_title = false;
  const size_t before = run.ShotAt(150);
  run.host.SchedulePress(200 * 1000, c.press_x, c.press_y);
  const size_t between = run.ShotAt(225);
  run.host.ScheduleRelease(250 * 1000, c.release_x, c.release_y);
  const size_t after = run.ShotAt(300);
  run.Run(400);

  EXPECT_EQ(OkSunken(run.shot(between)), c.held);
  EXPECT_EQ(OkRaised(run.shot(between)), !c.held);
  if (c.closes) {
    EXPECT_TRUE(run.shot(after) == MainScreen());
  } else {
    // Open as it was, the button raised again.
    EXPECT_TRUE(run.shot(after) == run.shot(before));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TitleButton,
    ::testing::Values(
        PointerCase{"PressAndReleaseOnIt", kOnOkX, kOnOkY, kOnOkX, kOnOkY, true, true},
        PointerCase{"PressOnItReleaseOff", kOnOkX, kOnOkY, 300, 300, true, false},
        PointerCase{"PressElsewhereReleaseOnIt", 300, 300, kOnOkX, kOnOkY, false, true},
        PointerCase{"PressAndReleaseElsewhere", 300, 300, 300, 300, false, false},
        // The points it reacts to: 464 < x < 528 and 314 < y < 338.
        PointerCase{"TopLeftInside", 465, 315, 465, 315, true, true},
        PointerCase{"BottomRightInside", 527, 337, 527, 337, true, true},
        PointerCase{"LeftOfIt", 464, kOnOkY, 464, kOnOkY, false, false},
        PointerCase{"RightOfIt", 528, kOnOkY, 528, kOnOkY, false, false},
        PointerCase{"AboveIt", kOnOkX, 314, kOnOkX, 314, false, false},
        PointerCase{"BelowIt", kOnOkX, 338, kOnOkX, 338, false, false}),
    [](const ::testing::TestParamInfo<PointerCase>& info) { return std::string(info.param.name); });

TEST(Title, WithoutItsPictureAlertsAndOpensAllTheSame) {
  GameRun run;
  std::filesystem::remove(run.dir() / "TITLE.TNY");
  run.dismiss_title = false;
  run.host.ScheduleKey(100 * 1000, "\r");  // the alert's "Oops"
  run.host.ScheduleKey(600 * 1000, "\r");  // the title's "Ok"
  const size_t alert = run.ShotAt(50);
  const size_t open = run.ShotAt(500);
  const size_t after = run.ShotAt(1000);
  run.Run(1100);

  EXPECT_EQ(testing::LoggedEvents(run.host, "alert "),
            std::vector<std::string>{"alert Error  1011 while / opening TITLE!"});
  EXPECT_EQ(At(run.shot(alert), 220, 165), 0) << "the alert's panel";
  EXPECT_TRUE(ShowsText(run.shot(alert), "Oops", 18, 39, 15, 7));
  {
    SCOPED_TRACE("open");
    ExpectTitleWindow(run.shot(open), false);
  }
  EXPECT_TRUE(run.shot(after) == MainScreen());
  EXPECT_FALSE(std::filesystem::exists(run.dir() / "TITLE.TNY")) << "no file made in its place";
  EXPECT_FALSE(std::filesystem::exists(run.dir() / "PICTURE.$$$"));
}

// The sound files of the title and the farewell: 0.3 s effects and a long title tune.
void AddSoundFiles(const GameRun& run) {
  const std::string effect = testing::WaveFile(11025 * 3 / 10);
  for (const char* name : {"FANFARE.WAV", "STARTUP.WAV", "GAMEON.WAV", "UHOH.WAV"}) {
    testing::WritePictureFile(run.dir().string(), name, effect);
  }
  testing::WritePictureFile(run.dir().string(), "CALIOPE.CMF", testing::Tune(96 * 60));
}

// The logged events that start with one of the prefixes, in order.
std::vector<LogRecord> EventsOf(const GameRun& run, const std::vector<std::string>& prefixes) {
  std::vector<LogRecord> out;
  for (const LogRecord& record : run.host.log()) {
    for (const std::string& prefix : prefixes) {
      if (record.event.compare(0, prefix.size(), prefix) == 0) {
        out.push_back(record);
        break;
      }
    }
  }
  return out;
}

std::string Text(const std::vector<LogRecord>& events) {
  std::string text;
  for (const LogRecord& e : events) text += LogLine(e) + "\n";
  return text;
}

TEST(TitleSound, WithTheCardTheGreetingPlaysToItsEndThenTheTitleTune) {
  GameRun run;
  run.host.seconds_since_midnight = 3600;
  AddSoundFiles(run);
  run.Run(kTitleGoneMs + 200);
  const std::vector<LogRecord> events = EventsOf(run, {"wav ", "music ", "tone "});
  const auto wav = std::find_if(events.begin(), events.end(), [](const LogRecord& e) {
    return e.event.compare(0, 4, "wav ") == 0;
  });
  ASSERT_NE(wav, events.end()) << Text(events);
  EXPECT_TRUE(wav->event == "wav fanfare.WAV" || wav->event == "wav startup.WAV") << Text(events);
  // After the effect, which lasts 0.3 s: the title tune, and no pause around the effect.
  ASSERT_NE(wav + 1, events.end()) << Text(events);
  EXPECT_EQ(wav[1].event, "music start CALIOPE.CMF") << Text(events);
  EXPECT_GE(wav[1].ms, wav->ms + 299) << Text(events);
  for (const LogRecord& e : events) {
    EXPECT_NE(e.event, "music pause") << Text(events);
    EXPECT_NE(e.event.compare(0, 5, "tone "), 0) << Text(events);
  }
}

// A greeting of 2 GB (a sparse file with a good header) is left out: the title tune starts
// at once and the title closes with Enter as usual.
TEST(TitleSound, AGreetingFarLongerThanAnyEffectIsLeftOut) {
  GameRun run;
  run.host.seconds_since_midnight = 3600;
  AddSoundFiles(run);
  for (const char* name : {"FANFARE.WAV", "STARTUP.WAV"}) {
    const std::string path = (run.dir() / name).string();
    std::string header = testing::WaveFile(0);
    header.replace(40, 4, std::string("\0\0\xff\x7f", 4));
    testing::WritePictureFile(run.dir().string(), name, header);
    ASSERT_EQ(::truncate(path.c_str(), off_t{2} << 30), 0);
  }
  const auto start = std::chrono::steady_clock::now();
  const size_t after = run.ShotAt(kTitleGoneMs);
  run.Run(kTitleGoneMs + 200);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  const std::vector<LogRecord> events = EventsOf(run, {"wav ", "music start"});
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events[0].event, "music start CALIOPE.CMF") << Text(events);
  EXPECT_LE(events[0].ms, 100) << "only the card's reset comes before it: " << Text(events);
  EXPECT_EQ(run.CountLogged("wav "), 0u) << Text(events);
  EXPECT_TRUE(run.shot(after) == MainScreen());
}

TEST(TitleSound, WithTheCardAndNoMusicTheGreetingAlone) {
  GameRun run;
  run.host.conditions.fm = false;
  AddSoundFiles(run);
  run.Run(kTitleGoneMs + 1000);
  const std::vector<LogRecord> events = EventsOf(run, {"wav ", "music start", "tone "});
  ASSERT_EQ(events.size(), 1u) << Text(events);
  EXPECT_TRUE(events[0].event == "wav fanfare.WAV" || events[0].event == "wav startup.WAV");
}

TEST(TitleSound, WithoutTheCardThreeSpeakerNotesAndNoTitleTune) {
  GameRun run;
  run.host.conditions.card = false;  // the FM driver and a tune are there all the same
  AddSoundFiles(run);
  run.Run(kTitleGoneMs + 200);
  const std::vector<LogRecord> events = EventsOf(run, {"wav ", "music start", "tone "});
  // B, A, B, each a sixteenth note at 120 a minute sounding 63 of its 72 units; then the click
  // as the window closes; only then does the main loop start a tune of its own.
  const std::vector<std::string> expected = {
      "tone 1982 1.96875", "tone 1762 1.96875",      "tone 1982 1.96875", "tone 500 0.1",
      "tone 700 0.1",      "tone 900 0.1",           "tone 1100 0.1",     "tone 1300 0.1",
      "tone 1500 0.1",     "music start CALIOPE.CMF"};
  std::vector<std::string> seen;
  for (const LogRecord& e : events) seen.push_back(e.event);
  EXPECT_EQ(seen, expected) << Text(events);
  // The window waits for the notes: Enter, there since 100 ms, closes it only after them.
  ASSERT_EQ(events.size(), expected.size());
  EXPECT_GE(events[3].ms, 371 + 87) << Text(events);
}

TEST(Farewell, ThePictureAreaTurnsWhiteTheMusicStopsAndTheGoodbyePlays) {
  GameRun run;
  run.host.seconds_since_midnight = 7200;
  AddSoundFiles(run);
  testing::AddBankSounds(run);
  testing::WritePlayPicture(run, "BALL", testing::GridDots(3));
  testing::ChooseFirstPicture(run, kTitleGoneMs);
  constexpr int64_t kQuitMs = kTitleGoneMs + testing::kPictureReadyMs;
  const size_t playing = run.ShotAt(kQuitMs - 100);
  run.Click(kQuitMs, 48, 417);
  const size_t goodbye = run.ShotAt(kQuitMs + 50 + 200);
  int pointer_counter = 99;
  run.host.ScheduleAction((kQuitMs + 50 + 200) * 1000,
                          [&] { pointer_counter = run.host.machine()->mouse.counter; });
  run.Run(kQuitMs + 3000);
  EXPECT_LT(pointer_counter, 0) << "the pointer is hidden for the goodbye";

  EXPECT_EQ(At(run.shot(playing), 300, 345), 9) << "the picture's band";
  EXPECT_TRUE(run.shot(goodbye) == MainScreen()) << "the picture area is not all white";

  std::vector<LogRecord> events = EventsOf(run, {"bank ", "wav ", "music ", "mode "});
  events.erase(std::remove_if(events.begin(), events.end(),
                              [&](const LogRecord& e) { return e.ms < kQuitMs + 50; }),
               events.end());
  // The quit click, the music stopped, the goodbye played to its end, then the text screen.
  ASSERT_EQ(events.size(), 4u) << Text(events);
  EXPECT_EQ(events[0].event, "bank 1") << Text(events);
  EXPECT_EQ(events[1].event, "music stop") << Text(events);
  EXPECT_TRUE(events[2].event == "wav gameon.WAV" || events[2].event == "wav uhoh.WAV")
      << Text(events);
  EXPECT_EQ(events[3].event, "mode text") << Text(events);
  EXPECT_GE(events[3].ms, events[2].ms + 299) << Text(events);
}

TEST(Farewell, WithoutTheCardTheMusicStopsAndNoGoodbyePlays) {
  GameRun run;
  run.host.conditions.card = false;
  AddSoundFiles(run);
  constexpr int64_t kQuitMs = kTitleGoneMs + 500;
  run.Click(kQuitMs, 48, 417);
  run.Run(kQuitMs + 3000);
  std::vector<LogRecord> events = EventsOf(run, {"wav ", "music ", "mode "});
  events.erase(std::remove_if(events.begin(), events.end(),
                              [&](const LogRecord& e) { return e.ms < kQuitMs + 50; }),
               events.end());
  ASSERT_EQ(events.size(), 2u) << Text(events);
  EXPECT_EQ(events[0].event, "music stop");
  EXPECT_EQ(events[1].event, "mode text");
}

// The sound recorded from at_ms on, left channel.
std::vector<int> HeardFrom(const GameRun& run, int64_t at_ms) {
  std::vector<int> heard = testing::LeftChannel(run.host.audio_samples());
  const auto from = static_cast<size_t>(testing::kRate * at_ms / 1000);
  heard.erase(heard.begin(), heard.begin() + static_cast<ptrdiff_t>(std::min(from, heard.size())));
  return heard;
}

TEST(Farewell, TheQuitClickIsHeardBeforeTheGameEnds) {
  GameRun run;
  run.host.conditions.card = false;
  run.host.record_audio = true;
  constexpr int64_t kQuitMs = kTitleGoneMs + 500;
  run.Click(kQuitMs, 48, 417);
  run.Run(kQuitMs + 5000);
  ASSERT_TRUE(run.Logged("mode text"));
  EXPECT_LT(run.host.NowMicros(), (kQuitMs + 5000) * 1000) << "the game ended by itself";

  // From the quit release on: one burst, the rising click of six speaker tones of 3 units each
  // (about 31 ms), heard to its end.
  const std::vector<int> heard = HeardFrom(run, kQuitMs + 50);
  const auto runs = testing::SoundingRuns(heard, testing::kRate / 200);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_LE(runs[0].begin, static_cast<size_t>(testing::kRate * 2 / 1000));
  EXPECT_NEAR(static_cast<double>(runs[0].length()), 6 * testing::ToneFrames(3), 2.0);
  EXPECT_GT(heard.size(), runs[0].end) << "the sound goes on to the end of the click";
}

TEST(Farewell, WithTheCardTheGoodbyeIsHeardToItsEnd) {
  GameRun run;
  run.host.conditions.fm = false;
  run.host.record_audio = true;
  AddSoundFiles(run);
  constexpr int64_t kQuitMs = kTitleGoneMs + 500;
  run.Click(kQuitMs, 48, 417);
  run.Run(kQuitMs + 5000);
  ASSERT_TRUE(run.Logged("mode text"));

  // After the card's reset of 0.1 s, the 0.3 s effect, whole.
  const std::vector<int> heard = HeardFrom(run, kQuitMs + 50);
  const auto runs = testing::SoundingRuns(heard, testing::kRate / 200);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_NEAR(static_cast<double>(runs[0].begin), testing::kRate * 0.1, testing::kRate * 0.002);
  EXPECT_NEAR(static_cast<double>(runs[0].length()), testing::kRate * 0.3, testing::kRate * 0.002);
  EXPECT_GT(heard.size(), runs[0].end);
}

}  // namespace
}  // namespace zz
