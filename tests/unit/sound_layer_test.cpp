/*
 * Drives the sound layer through a headless host whose clock moves only as the test or the called
 * code waits, then checks the event log, the recorded samples and the printed lines. A test first
 * sets the host's conditions and writes bank, tune or effect files into a scratch directory, and
 * only then calls InitSound, which reads both and settles what later calls do. The play calls that
 * follow go to the card or fall back to the speaker according to that result. Expected times come
 * from speaker units and sample counts, so they can be checked exactly or within a few frames.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/game.h"
#include "platform/bytes.h"
#include "platform/host/blaster.h"
#include "platform/host/headless/headless_host.h"
#include "sound/sound.h"
#include "sound/toolbox.h"
#include "unit/audio_measure.h"
#include "unit/files_scratch_dir.h"
#include "unit/host_log.h"
#include "unit/sound_files.h"

namespace zz {
namespace {

using testing::LeftChannel;
using testing::SoundingRuns;
using testing::ToneFrames;
using testing::Tune;
using testing::WaveFile;

// Length of one speaker time unit in microseconds, about 1716.42. A tone of length 0.1 takes 3
// units here, about 5.1 ms.
constexpr double kUnitUs = 2048e6 / 1193180.0;

// A bank whose sounds 1 and 3 are 0.1 s of an 8000 Hz square; sound 2 has no entry.
std::string ClickBank() {
  // The first 135 bytes are 7 bytes and then 32 four-byte offsets, all zero at first. Sound 2
  // keeps its zero offset, which is what makes it the missing entry.
  std::string bank(7 + 4 * 32, '\0');
  for (int n : {1, 3}) {
    // The offset has to be taken before the record is appended, because the current size is where
    // the record will start. Sound 1 lands at 135, and sound 3 at 135 + 8 + 4 + 800 = 947.
    WriteLe(bank, 7 + 4 * (n - 1), static_cast<uint32_t>(bank.size()), 4);
    std::string record(8, 'x');
    record +=
        {'\0', static_cast<char>(131), static_cast<char>(800 & 0xff), static_cast<char>(800 >> 8)};
    // Four samples high and four low make a period of 8 samples, so at 8000 samples a second the
    // tone heard is 1000 Hz. The 800 samples match the length stored low byte first above (32,
    // then 3).
    for (int i = 0; i < 800; ++i) record += static_cast<char>((i / 4) % 2 ? 64 : 192);
    bank += record;
  }
  return bank;
}

// Member order matters: the machine is built on the host and the game on the machine, and they are
// torn down in reverse. InitSound is left to each test, so that conditions and files can still be
// changed before it looks at them. The fixed seed makes the random picks repeatable.
struct SoundFixture : ::testing::Test {
  SoundFixture() {
    host.record_audio = true;
    host.conditions.env["BLASTER"] = kUsualBlaster;
    host.Attach(m);
    g.random.engine.seed(12345);
  }
  // The events of one kind, without their times.
  std::vector<std::string> Events(const std::string& kind) {
    return testing::LoggedEvents(host, kind);
  }
  testing::ScratchDir dir;
  HeadlessHost host;
  Machine m{host};
  Game g{m};
};

TEST(Effects, EachGroupDrawsItsEffectsInTheirOrder) {
  // One of n effects is 1 + INT(n x RND), counted in the order the game lists them.
  struct Group {
    EffectGroup group;
    std::vector<std::string> names;
  };
  const Group groups[] = {
      {EffectGroup::kAlert, {"gameend", "glass", "zingwow", "foghorn"}},
      {EffectGroup::kPictureDialog, {"wizboing", "gameshow", "chicken", "boing"}},
      {EffectGroup::kCelebration, {"applaud", "whizz1", "crime", "arabian"}},
      {EffectGroup::kTitle, {"fanfare", "startup"}},
      {EffectGroup::kGoodbye, {"gameon", "uhoh"}},
  };
  for (const Group& g : groups) {
    RandomSequence random;
    random.engine.seed(7);
    for (int draw = 0; draw < 40; ++draw) {
      // Drawing from a copy shows the number ChooseEffect is about to get without using it up in
      // the real sequence. Copying afresh on each round keeps the two in step.
      RandomSequence ahead = random;
      const double rnd = Rnd(ahead);
      // Truncation gives a zero-based index: with four names, 0.6 x 4 = 2.4 picks names[2], the
      // third effect.
      const auto k = static_cast<size_t>(rnd * static_cast<double>(g.names.size()));
      EXPECT_EQ(ChooseEffect(random, g.group), g.names[k]) << "draw " << draw;
    }
  }
}

TEST_F(SoundFixture, SettingsStringGivesPortInterruptAndChannel) {
  // Fields that are absent or refused fall back to port 0x220, interrupt 7 and channel 1. The
  // lowercase 240/5/3 case proves that the letters were ignored, since its values differ from
  // those defaults; "a220" alone could not show it. "T6 D0 A280" shows that order is free and that
  // channel 0 is accepted.
  struct Case {
    std::string blaster;
    int port, irq, dma;
  } cases[] = {{"A240 I5 D3", 0x240, 5, 3}, {"a220", 0x220, 7, 1},
               {"a240 i5 d3", 0x220, 7, 1},  // only capital letters count
               {"T6 D0 A280", 0x280, 7, 0}, {"A220 I7 D2", 0x220, 7, 1},  // channel 2 is not taken
               {"A2 I1", 0x2, 1, 1}};
  for (const Case& c : cases) {
    // A new host, machine and game for each case keep one case's settings from showing up in the
    // next.
    HeadlessHost h;
    h.conditions.env["BLASTER"] = c.blaster;
    Machine mm(h);
    Game gg(mm);
    InitSound(gg.m, gg.sound);
    EXPECT_NE(gg.sound.soundCard, 0) << c.blaster;
    EXPECT_EQ(mm.audio.card.port, c.port) << c.blaster;
    EXPECT_EQ(mm.audio.card.irq, c.irq) << c.blaster;
    EXPECT_EQ(mm.audio.card.dma, c.dma) << c.blaster;
    EXPECT_TRUE(h.text_lines().empty()) << c.blaster;
  }
}

TEST_F(SoundFixture, StartUpLoadsTheThreeBankSounds) {
  testing::WriteTextFile("DOTS.POW", ClickBank());
  InitSound(g.m, g.sound);
  EXPECT_EQ(g.sound.bank[0].data.size(), 800u);
  EXPECT_EQ(g.sound.bank[0].rate_hz, 8000);
  EXPECT_TRUE(g.sound.bank[1].data.empty());
  EXPECT_EQ(g.sound.bank[2].data.size(), 800u);
}

TEST_F(SoundFixture, MissingSettingsStringTellsThePlayerAndLeavesTheCardAlone) {
  host.conditions.env["BLASTER"] = "";
  // The answer must be queued before InitSound, which stops at the prompt to read a line; it is
  // echoed after "? " in the last expected line.
  host.AddStdinLine("whatever");
  testing::WriteTextFile("DOTS.POW", ClickBank());
  InitSound(g.m, g.sound);
  EXPECT_EQ(host.text_lines(), (std::vector<std::string>{
                                   "SoundBlaster found but no BLASTER environment variable found!",
                                   "If you want to hear sound then please correct this problem.",
                                   "Type README at the DOS prompt for information on setting up",
                                   "Sound Blaster environment variables.",
                                   "Press <Enter> to continue", "? whatever"}));
  EXPECT_EQ(g.sound.soundCard, 0);
  // The bank file is on disk, so empty data shows that loading was skipped, not that the file was
  // missing.
  EXPECT_TRUE(g.sound.bank[0].data.empty());
  // From then on the game sounds as without a card: the speaker's rising click.
  PlayClick(g.m, g.sound);
  EXPECT_EQ(Events("tone").size(), 6u);
  EXPECT_TRUE(Events("bank").empty());
}

TEST_F(SoundFixture, MissingSettingsStringGoesOnWhenNoLineCanCome) {
  host.conditions.env["BLASTER"] = "";
  InitSound(g.m, g.sound);
  // An assertion, not an expectation, because the next line indexes the sixth entry.
  ASSERT_EQ(host.text_lines().size(), 6u);
  EXPECT_EQ(host.text_lines()[5], "? ");
  EXPECT_EQ(g.sound.soundCard, 0);
}

TEST_F(SoundFixture, WithoutACardNothingIsSaidAndTheSpeakerIsHeard) {
  // BLASTER is still set by the fixture, so it is the absence of the card alone that leads to the
  // speaker, and without any message.
  host.conditions.card = false;
  InitSound(g.m, g.sound);
  EXPECT_TRUE(host.text_lines().empty());
  EXPECT_EQ(g.sound.soundCard, 0);
  PlayClick(g.m, g.sound);
  host.WaitUntil(100000);
  const auto runs = SoundingRuns(LeftChannel(host.audio_samples()));
  ASSERT_EQ(runs.size(), 1u);
  // The six tones of 3 units each follow one another without a gap, so they are measured as a
  // single run of 18 units, about 31 ms.
  EXPECT_NEAR(static_cast<double>(runs[0].length()), ToneFrames(6 * 3), 1.0);
}

TEST_F(SoundFixture, TunesAndTheMusicDriver) {
  struct Case {
    int files;
    bool fm;
    int count;
    // Music needs both an FM driver and at least one tune. Three files without FM are still
    // counted but leave music off, and 53 files are cut to the limit of 50.
    bool music;
  } cases[] = {{0, true, 0, false}, {1, true, 1, true}, {3, false, 3, false}, {53, true, 50, true}};
  for (const Case& c : cases) {
    // A fresh directory for each case, so that tunes written for an earlier one are not counted
    // again.
    testing::ScratchDir inner;
    for (int i = 0; i < c.files; ++i)
      testing::WriteTextFile(std::string("T") + std::to_string(i) + ".cmf", Tune(96));
    testing::WriteTextFile("NOTATUNE.TXT", "x");
    HeadlessHost h;
    h.conditions.fm = c.fm;
    Machine mm(h);
    Game gg(mm);
    InitSound(gg.m, gg.sound);
    EXPECT_EQ(gg.sound.tuneCount, c.count) << c.files;
    EXPECT_EQ(static_cast<int>(gg.sound.tuneList.size()), c.count) << c.files;
    EXPECT_EQ(gg.sound.musicOn != 0, c.music) << c.files;
  }
}

TEST_F(SoundFixture, TheMainLoopKeepsATuneGoingAndMPicksAnother) {
  testing::WriteTextFile("ONLY.CMF", Tune(48));  // half a second
  InitSound(g.m, g.sound);
  ASSERT_NE(g.sound.musicOn, 0);
  UpdateMusic(g.m, g.sound, g.random);
  EXPECT_EQ(Events("music start"), std::vector<std::string>{"music start ONLY.CMF"});
  UpdateMusic(g.m, g.sound, g.random);  // still playing: nothing
  EXPECT_EQ(Events("music start").size(), 1u);
  EXPECT_EQ(g.sound.musicBuffer.size(), 65534u);
  // Two seconds is well past the half-second tune, so the next UpdateMusic finds nothing playing
  // and starts again. With one tune in the list, the pick can only be the same file.
  host.WaitUntil(2000000);  // the tune ends by itself
  UpdateMusic(g.m, g.sound, g.random);
  EXPECT_EQ(Events("music start").size(), 2u);
  // The clock has not moved since the second start, so that tune is still going; the third start
  // is therefore due to NextTune and not to the tune running out.
  NextTune(g.m, g.sound);
  UpdateMusic(g.m, g.sound, g.random);
  EXPECT_EQ(Events("music start"), std::vector<std::string>(3, "music start ONLY.CMF"));
}

TEST_F(SoundFixture, WithoutTunesMusicStaysOffAndMDoesNothing) {
  InitSound(g.m, g.sound);
  EXPECT_EQ(g.sound.musicOn, 0);
  NextTune(g.m, g.sound);
  UpdateMusic(g.m, g.sound, g.random);
  EXPECT_TRUE(Events("music").empty());
}

TEST_F(SoundFixture, BankSoundsAreHeardAndLoggedAndAnEmptyOneIsSilent) {
  testing::WriteTextFile("DOTS.POW", ClickBank());
  InitSound(g.m, g.sound);
  PlayClick(g.m, g.sound);
  // Each wait outlasts the 0.1 s sound, which keeps the runs apart in the recording.
  host.WaitUntil(300000);
  PlayMiss(g.m, g.sound);  // bank sound 2 is empty
  host.WaitUntil(600000);
  PlayHint(g.m, g.sound);
  host.WaitUntil(900000);
  EXPECT_EQ(Events("bank"), (std::vector<std::string>{"bank 1", "bank 3"}));
  EXPECT_TRUE(Events("tone").empty());
  const auto runs = SoundingRuns(LeftChannel(host.audio_samples()));
  ASSERT_EQ(runs.size(), 2u);
  // The second run begins at 0.6 s, when the hint was played, so the miss at 0.3 s left silence
  // and did not fall back to the speaker.
  EXPECT_NEAR(static_cast<double>(runs[1].begin), 0.6 * testing::kRate, 2);
}

TEST_F(SoundFixture, SpeakerMissRunsDownAndHoldsTheGameOnlyWhileTheQueueIsFull) {
  host.conditions.card = false;
  InitSound(g.m, g.sound);
  PlayMiss(g.m, g.sound);
  const auto tones = Events("tone");
  // From 1500 down to 100 in steps of 10 gives 1400 / 10 + 1 = 141 tones.
  ASSERT_EQ(tones.size(), 141u);
  EXPECT_EQ(tones.front(), "tone 1500 0.1");
  EXPECT_EQ(tones[1], "tone 1490 0.1");
  EXPECT_EQ(tones.back(), "tone 100 0.1");
  // The call returns once the last tone is queued: 109 of them have sounded by then.
  EXPECT_EQ(host.NowMicros(), static_cast<int64_t>(std::ceil(109 * 3 * kUnitUs)));
}

TEST_F(SoundFixture, SpeakerHintAlternatesTwentyTones) {
  host.conditions.card = false;
  InitSound(g.m, g.sound);
  PlayHint(g.m, g.sound);
  const auto tones = Events("tone");
  ASSERT_EQ(tones.size(), 20u);
  for (size_t i = 0; i < tones.size(); ++i) {
    EXPECT_EQ(tones[i], i % 2 ? "tone 1000 1.5" : "tone 500 1.5") << i;
  }
  EXPECT_EQ(host.NowMicros(), 0);  // twenty fit the queue
}

TEST_F(SoundFixture, EffectsAreChosenEvenlyFromTheirGroup) {
  InitSound(g.m, g.sound);
  for (const std::string& name : EffectNames(EffectGroup::kCelebration)) {
    testing::WriteTextFile(name + ".wav", WaveFile(110));
  }
  std::map<std::string, int> seen;
  for (int i = 0; i < 400; ++i) {
    PlayEffect(g.m, g.sound, g.random, EffectGroup::kCelebration, false);
  }
  for (const std::string& event : Events("wav")) ++seen[event];
  ASSERT_EQ(seen.size(), 4u);
  for (const char* name : {"applaud", "whizz1", "crime", "arabian"}) {
    // An even choice gives 400 / 4 = 100 each. The margin of 35 is about four standard deviations
    // (some 8.7), wide enough for chance but not for a skewed choice.
    EXPECT_NEAR(seen["wav " + std::string(name) + ".WAV"], 100, 35) << name;
  }
  const std::vector<std::pair<EffectGroup, std::vector<std::string>>> groups = {
      {EffectGroup::kAlert, {"gameend", "glass", "zingwow", "foghorn"}},
      {EffectGroup::kPictureDialog, {"wizboing", "gameshow", "chicken", "boing"}},
      {EffectGroup::kTitle, {"fanfare", "startup"}},
      {EffectGroup::kGoodbye, {"gameon", "uhoh"}}};
  for (const auto& [group, names] : groups) {
    EXPECT_EQ(EffectNames(group), names);
    std::map<std::string, int> picks;
    for (int i = 0; i < 200; ++i) ++picks[ChooseEffect(g.random, group)];
    EXPECT_EQ(picks.size(), names.size());
  }
}

TEST_F(SoundFixture, ThePauseSwitchPausesTheMusicAroundTheEffect) {
  // 960 ticks at 96 a second last ten seconds, so there is music playing to be paused.
  testing::WriteTextFile("LONG.CMF", Tune(960));
  for (const std::string& name : EffectNames(EffectGroup::kPictureDialog)) {
    testing::WriteTextFile(name + ".WAV", WaveFile(1103));
  }
  InitSound(g.m, g.sound);
  UpdateMusic(g.m, g.sound, g.random);
  PlayEffect(g.m, g.sound, g.random, EffectGroup::kPictureDialog, true);
  PlayEffect(g.m, g.sound, g.random, EffectGroup::kPictureDialog, false);
  std::vector<std::string> order;
  for (const LogRecord& record : host.log()) {
    const std::string& event = record.event;
    // The prefixes let pause and resume through but leave out "music start". Effect names are
    // dropped below because the pick is random and only the order counts.
    if (event.rfind("music p", 0) == 0 || event.rfind("music r", 0) == 0) order.push_back(event);
    if (event.rfind("wav", 0) == 0) order.push_back("wav");
  }
  EXPECT_EQ(order, (std::vector<std::string>{"music pause", "wav", "music resume", "wav"}));
}

TEST_F(SoundFixture, NoEffectWithoutTheCard) {
  host.conditions.card = false;
  // The effect files are present, so the missing card is the only reason for the silence.
  for (const std::string& name : EffectNames(EffectGroup::kTitle)) {
    testing::WriteTextFile(name + ".WAV", WaveFile(1103));
  }
  InitSound(g.m, g.sound);
  PlayEffect(g.m, g.sound, g.random, EffectGroup::kTitle, false);
  EXPECT_TRUE(Events("wav").empty());
  EXPECT_TRUE(host.text_lines().empty());
}

}  // namespace
}  // namespace zz
