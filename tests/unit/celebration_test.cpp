#include "play/celebration.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/game.h"
#include "platform/host/blaster.h"
#include "platform/host/headless/headless_host.h"
#include "platform/mouse.h"
#include "platform/random.h"
#include "sound/sound.h"
#include "unit/files_scratch_dir.h"
#include "unit/host_log.h"
#include "unit/sound_files.h"

namespace zz {
namespace {

constexpr double kTickUs = 65536e6 / 1193180.0;
constexpr double kUnitUs = kTickUs / 32;  // the speaker queue's time unit

using testing::Tune;
using testing::WaveFile;

// One game on its own headless machine, with or without the card, with music (a tune file
// and the FM driver).
struct Player {
  explicit Player(bool card) {
    host.conditions.card = card;
    host.conditions.env["BLASTER"] = kUsualBlaster;
    host.Attach(m);
    InitSound(g.m, g.sound);
    MouseShow(m);  // the pointer is showing, as during play
  }
  // The logged events since entry `from` whose kind starts with `kind`, without their times.
  std::vector<std::string> Events(const std::string& kind, size_t from = 0) const {
    return testing::LoggedEvents(host, kind, from);
  }
  HeadlessHost host;
  Machine m{host};
  Game g{m};
};

struct CelebrationTest : ::testing::Test {
  CelebrationTest() {
    testing::WriteTextFile("LONG.CMF", Tune(960));
    for (const std::string& name : EffectNames(EffectGroup::kCelebration)) {
      testing::WriteTextFile(name + ".WAV", WaveFile(1103));  // 0.1 s
    }
  }
  testing::ScratchDir dir;
};

std::string ToneText(int hz, const char* ticks) {
  return "tone " + std::to_string(hz) + " " + ticks;
}

// The tones of a run from `from` to `to` in steps of `step`.
std::vector<std::string> ToneRun(int from, int to, int step, const char* ticks) {
  std::vector<std::string> out;
  for (int f = from; step > 0 ? f <= to : f >= to; f += step) out.push_back(ToneText(f, ticks));
  return out;
}

std::vector<std::string> Joined(const std::vector<std::vector<std::string>>& parts) {
  std::vector<std::string> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST_F(CelebrationTest, WithTheCardOneOfFourEffectsPlaysWhileTheMusicPausesAndThePointerHides) {
  Player p(true);
  ASSERT_NE(p.g.sound.soundCard, 0);
  ASSERT_NE(p.g.sound.musicOn, 0);
  UpdateMusic(p.m, p.g.sound, p.g.random);
  for (int music : {-1, 0}) {
    p.g.sound.musicOn = music;
    const size_t from = p.host.log().size();
    int counter_mid = 99;
    size_t wavs_mid = 0;
    const int64_t start = p.host.NowMicros();
    // After the card's reset pulse, halfway through the effect.
    p.host.ScheduleAction(start + 150000, [&] {
      counter_mid = p.m.mouse.counter;
      wavs_mid = p.Events("wav", from).size();
    });
    PlayCelebration(p.g);
    EXPECT_EQ(wavs_mid, 1u) << music;
    EXPECT_EQ(counter_mid, -1) << music;
    EXPECT_EQ(p.m.mouse.counter, 0) << music;
    EXPECT_GE(p.host.NowMicros(), start + 200000) << music;  // returns when the effect is over
    std::vector<std::string> order;
    for (const std::string& e : p.Events("", from)) {
      if (e == "music pause" || e == "music resume") order.push_back(e);
      if (e.rfind("wav ", 0) == 0) order.push_back("wav");
      EXPECT_EQ(e.rfind("tone", 0), std::string::npos) << e;
    }
    if (music != 0) {
      EXPECT_EQ(order, (std::vector<std::string>{"music pause", "wav", "music resume"}));
    } else {
      EXPECT_EQ(order, std::vector<std::string>{"wav"});
    }
  }

  // Each effect about a quarter of the time, drawn as member 1 + INT(4 x RND) of the group.
  p.g.sound.musicOn = 0;
  RandomSequence copy = p.g.random;
  const size_t from = p.host.log().size();
  std::map<std::string, int> seen;
  std::vector<std::string> expected;
  for (int i = 0; i < 400; ++i) {
    PlayCelebration(p.g);
    const int r = RandomChoice(copy, 4);
    expected.push_back("wav " + EffectNames(EffectGroup::kCelebration)[r - 1] + ".WAV");
  }
  const auto wavs = p.Events("wav", from);
  EXPECT_EQ(wavs, expected);
  for (const std::string& w : wavs) ++seen[w];
  ASSERT_EQ(seen.size(), 4u);
  for (const char* name : {"applaud", "whizz1", "crime", "arabian"}) {
    EXPECT_NEAR(seen["wav " + std::string(name) + ".WAV"], 100, 35) << name;
  }
}

TEST_F(CelebrationTest, EachSpeakerJingleQueuesItsTones) {
  const std::vector<std::string> rising = ToneRun(500, 5500, 500, "0.2");
  const std::vector<std::string> falling = ToneRun(5500, 500, -500, "0.2");
  std::vector<std::string> steps;
  for (int f = 100; f <= 1000; f += 50) {
    steps.push_back(ToneText(f, "0.2"));
    steps.push_back(ToneText(500, "0.1"));
  }
  struct Case {
    int r;
    std::vector<std::string> tones;
    double ticks;  // how long the jingle sounds
  };
  const Case cases[] = {
      {1, Joined({rising, rising, rising}), 33 * 6 / 32.0},
      {2, Joined({falling, falling, falling}), 33 * 6 / 32.0},
      {3, {"tone 50 4", "tone 1000 1", "tone 2000 1", "tone 3000 1"}, 7},
      {4, {"tone 50 4", "tone 3000 1", "tone 2000 1", "tone 1000 1"}, 7},
      {5, steps, 19 * (6 + 3) / 32.0},
      {7,
       Joined({ToneRun(100, 2950, 150, "0.05"), ToneRun(100, 2850, 250, "0.05"),
               ToneRun(2100, 600, -250, "0.05"), ToneRun(100, 2950, 150, "0.05")}),
       59 * 2 / 32.0},
  };
  for (const Case& c : cases) {
    Player p(false);
    QueueJingle(p.g, c.r);
    EXPECT_EQ(p.Events("tone"), c.tones) << "jingle " << c.r;
    const double end_us = p.m.audio.speaker_ends_us.back();
    EXPECT_NEAR(end_us, c.ticks * kTickUs, 1) << "jingle " << c.r;
    // The call returns as soon as the last tone is queued, while the jingle still sounds;
    // it waits only while the queue of 32 is full.
    EXPECT_LT(static_cast<double>(p.host.NowMicros()), end_us) << "jingle " << c.r;
    if (c.tones.size() <= 32) {
      EXPECT_EQ(p.host.NowMicros(), 0) << "jingle " << c.r;
    }
  }
  EXPECT_EQ(cases[5].tones.size(), 59u);
  Player p(false);
  QueueJingle(p.g, 7);  // 27 tones of 2 units have sounded when the last is queued
  EXPECT_EQ(p.host.NowMicros(), static_cast<int64_t>(std::ceil(27 * 2 * kUnitUs)));
}

TEST_F(CelebrationTest, TheWobblingJingleDrawsItsFrequencyThenItsLengthOnEachStep) {
  Player p(false);
  p.g.random.engine.seed(77);
  RandomSequence copy = p.g.random;
  QueueJingle(p.g, 6);
  const auto tones = p.Events("tone");
  ASSERT_EQ(tones.size(), 22u);
  std::vector<std::string> expected;
  for (int f = 100; f <= 1500; f += 200) {
    const int hz = f + static_cast<int>(std::floor(500 * Rnd(copy)));
    char ticks[32];
    std::snprintf(ticks, sizeof ticks, "%g", 0.1 + Rnd(copy));
    expected.push_back(ToneText(hz, ticks));
    expected.push_back(ToneText(f, "0.3"));
  }
  const auto tail = ToneRun(1100, 100, -200, "0.5");
  expected.insert(expected.end(), tail.begin(), tail.end());
  EXPECT_EQ(tones, expected);
  // Every step wobbles differently.
  std::map<std::string, int> firsts;
  for (size_t i = 0; i < 16; i += 2) ++firsts[tones[i]];
  EXPECT_EQ(firsts.size(), 8u);
}

TEST_F(CelebrationTest, WithoutTheCardTheChoiceComesFirstAndEveryJingleOccurs) {
  Player p(false);
  ASSERT_EQ(p.g.sound.soundCard, 0);
  ASSERT_NE(p.g.sound.musicOn, 0);  // the music plays no part without the card
  UpdateMusic(p.m, p.g.sound, p.g.random);
  const int counter = p.m.mouse.counter;
  std::map<int, int> chosen;
  for (int i = 0; i < 100; ++i) {
    // The same draws, made by hand on a second machine: first the jingle, then its own.
    Player ref(false);
    ref.g.random = p.g.random;
    const int r = RandomChoice(ref.g.random, 7);
    ++chosen[r];
    QueueJingle(ref.g, r);
    const size_t from = p.host.log().size();
    PlayCelebration(p.g);
    EXPECT_EQ(p.Events("tone", from), ref.Events("tone")) << "jingle " << r;
    EXPECT_EQ(p.Events("music p", from).size() + p.Events("music r", from).size(), 0u);
    EXPECT_TRUE(p.Events("wav", from).empty());
    EXPECT_EQ(p.m.mouse.counter, counter);
    EXPECT_LT(static_cast<double>(p.host.NowMicros()), p.m.audio.speaker_ends_us.back());
  }
  EXPECT_EQ(chosen.size(), 7u);
}

}  // namespace
}  // namespace zz
