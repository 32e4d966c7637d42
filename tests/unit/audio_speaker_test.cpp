/*
 * Checks the speaker's tone queue by its timing and by the sound it makes. Tests queue tones, move
 * the host's clock on with WaitUntil, then split the recorded left channel into runs of sound and
 * measure their start, length and pitch. Durations are counted in units of a thirty-second of a
 * tick. QueueTone returns at once while there is room for the tone and otherwise moves the clock
 * on, whereas PlaySpeakerTune returns when its last note is over, so the clock itself is part of
 * what is tested.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/host/headless/headless_host.h"
#include "platform/machine.h"
#include "platform/speaker.h"
#include "unit/audio_measure.h"

namespace zz {
namespace {

using testing::FrequencyHz;
using testing::LeftChannel;

using testing::SoundingRuns;
using testing::ToneFrames;

// Microseconds in one unit, about 1716.4; a whole tick of 32 units is about 54925.5.
constexpr double kUnitUs = 2048e6 / 1193180.0;

struct SpeakerFixture : ::testing::Test {
  SpeakerFixture() {
    host.record_audio = true;
    host.Attach(m);
  }
  std::vector<int> Heard() { return LeftChannel(host.audio_samples()); }
  // The host is declared before the machine because members are built in that order and m is built
  // from host.
  HeadlessHost host;
  Machine m{host};
};

// A host whose audio device never opens.
struct SilentHost : HeadlessHost {
  bool StartAudio(AudioRenderer&) override { return false; }
};

struct ToneCase {
  int hz;
  double ticks;
  // For example, 0.1 ticks are 3.2 units and play as 3, while 0.05 ticks are 1.6 units and play as
  // 2.
  int64_t units;  // d x 32 to the nearest whole
};

class ToneShape : public SpeakerFixture, public ::testing::WithParamInterface<ToneCase> {};

TEST_P(ToneShape, SoundsAtItsFrequencyForItsDuration) {
  const ToneCase c = GetParam();
  QueueTone(m, c.hz, c.ticks);
  // The longest case, 96 units, ends after about 165 ms, so each tone is over by then.
  host.WaitUntil(500000);
  const auto heard = Heard();
  const auto runs = SoundingRuns(heard);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_NEAR(runs[0].begin, 0, 1);
  EXPECT_NEAR(static_cast<double>(runs[0].length()), ToneFrames(c.units), 1.0);
  // One crossing more or less over the tone's length.
  const double tolerance = 1.0 * testing::kRate / static_cast<double>(runs[0].length());
  EXPECT_NEAR(FrequencyHz(heard, runs[0]), c.hz, tolerance + 1.0);
}

// 37 Hz is the lowest pitch that sounds, as 36 is a rest in a test below; its three ticks give
// about six cycles to count.
INSTANTIATE_TEST_SUITE_P(Tones, ToneShape,
                         ::testing::Values(ToneCase{500, 1.5, 48}, ToneCase{1000, 1.5, 48},
                                           ToneCase{800, 0.5, 16}, ToneCase{1500, 0.1, 3},
                                           ToneCase{3000, 0.05, 2}, ToneCase{5500, 0.2, 6},
                                           ToneCase{37, 3.0, 96}));

TEST_F(SpeakerFixture, TonesFollowBackToBackAndTheCallReturnsAtOnce) {
  for (int hz = 500; hz <= 1500; hz += 200) QueueTone(m, hz, 1.0);
  EXPECT_EQ(host.NowMicros(), 0);
  host.WaitUntil(1000000);
  const auto heard = Heard();
  const auto runs = SoundingRuns(heard);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_NEAR(static_cast<double>(runs[0].length()), ToneFrames(6 * 32), 1.0);
  // Each sixth of the run has its own pitch.
  const double tone = ToneFrames(32);
  for (int k = 0; k < 6; ++k) {
    // A tone lasts about 2422.2 frames, so its borders fall between frames. Leaving out two frames
    // at each end keeps the neighbours' pitch out of the count.
    const testing::Run part{static_cast<size_t>(std::ceil(k * tone)) + 2,
                            static_cast<size_t>(std::floor((k + 1) * tone)) - 2};
    EXPECT_NEAR(FrequencyHz(heard, part), 500 + 200 * k, 30) << "tone " << k;
  }
}

TEST_F(SpeakerFixture, FrequenciesOutsideTheSpeakersRangeAreRests) {
  QueueTone(m, 0, 1.0);
  QueueTone(m, 36, 1.0);
  QueueTone(m, 20001, 1.0);
  QueueTone(m, 20000, 1.0);
  QueueTone(m, 440, 1.0);
  host.WaitUntil(400000);
  const auto runs = SoundingRuns(Heard());
  ASSERT_EQ(runs.size(), 1u);
  // A rest still takes its time: the three of them make 96 units of silence, and the two valid
  // tones then sound as one run of 64.
  EXPECT_NEAR(static_cast<double>(runs[0].begin), ToneFrames(96), 1.0);
  EXPECT_NEAR(static_cast<double>(runs[0].length()), ToneFrames(64), 1.0);
}

TEST_F(SpeakerFixture, TheThirtyThirdToneWaitsForTheFirstToEnd) {
  for (int i = 0; i < 32; ++i) QueueTone(m, 1000 + 10 * i, 1.0);
  EXPECT_EQ(host.NowMicros(), 0);
  QueueTone(m, 2000, 1.0);
  // Rounded up because the clock counts whole microseconds: the wait ends at the first one not
  // before the tone's end, here 54926.
  const auto first_end = static_cast<int64_t>(std::ceil(32 * kUnitUs));
  EXPECT_EQ(host.NowMicros(), first_end);
  // The next one waits for the second tone.
  QueueTone(m, 2000, 1.0);
  EXPECT_EQ(host.NowMicros(), static_cast<int64_t>(std::ceil(64 * kUnitUs)));
  host.WaitUntil(3000000);
  const auto runs = SoundingRuns(Heard());
  ASSERT_EQ(runs.size(), 1u);
  // All 34 tones form one unbroken run, so waiting for room left no gap in the sound.
  EXPECT_NEAR(static_cast<double>(runs[0].length()), ToneFrames(34 * 32), 1.0);
}

TEST_F(SpeakerFixture, AToneQueuedAfterTheQueueRanDryStartsThen) {
  QueueTone(m, 1000, 1.0);
  host.WaitUntil(200000);
  QueueTone(m, 1000, 1.0);
  host.WaitUntil(400000);
  const auto runs = SoundingRuns(Heard());
  ASSERT_EQ(runs.size(), 2u);
  // The second tone starts when it was queued, at 0.2 s or frame 8820, not where the first one
  // ended.
  EXPECT_NEAR(static_cast<double>(runs[1].begin), 0.2 * testing::kRate, 1.0);
}

TEST_F(SpeakerFixture, EachToneIsLoggedWithItsDuration) {
  QueueTone(m, 500, 0.1);
  QueueTone(m, 800, 0.5);
  ASSERT_EQ(host.log().size(), 2u);
  // The log keeps the duration as it was asked for, 0.1, not the 3 units that are played. Both
  // entries carry time 0 because they are written on queueing, not when the tone starts.
  EXPECT_EQ(host.log()[0], (LogRecord{0, "tone 500 0.1"}));
  EXPECT_EQ(host.log()[1], (LogRecord{0, "tone 800 0.5"}));
}

TEST_F(SpeakerFixture, SpeakerTuneBabPlaysThreeSixteenthsAndReturnsWhenPlayed) {
  PlaySpeakerTune(m, "L16BAB");
  // Three notes of 72 units: 63 sounding, 9 silent.
  EXPECT_EQ(host.NowMicros(), static_cast<int64_t>(std::ceil(3 * 72 * kUnitUs)));
  host.WaitUntil(1000000);
  const auto heard = Heard();
  const auto runs = SoundingRuns(heard);
  ASSERT_EQ(runs.size(), 3u);
  const int expected_hz[3] = {1982, 1762, 1982};
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(static_cast<double>(runs[k].begin), ToneFrames(72 * k), 1.0) << k;
    EXPECT_NEAR(static_cast<double>(runs[k].length()), ToneFrames(63), 1.0) << k;
    EXPECT_NEAR(FrequencyHz(heard, runs[k]), expected_hz[k], 12) << k;
  }
  ASSERT_EQ(host.log().size(), 3u);
  // 63 sounding units are 63 / 32 = 1.96875 ticks; the silence after each note gets no entry of
  // its own.
  EXPECT_EQ(host.log()[0], (LogRecord{0, "tone 1982 1.96875"}));
  EXPECT_EQ(host.log()[1], (LogRecord{0, "tone 1762 1.96875"}));
}

TEST_F(SpeakerFixture, SpeakerTuneWaitsBehindTonesAlreadyQueued) {
  QueueTone(m, 500, 2.0);
  PlaySpeakerTune(m, "L16BAB");
  // The two ticks already queued are 64 units and the tune adds 3 * 72 = 216.
  EXPECT_EQ(host.NowMicros(), static_cast<int64_t>(std::ceil((64 + 216) * kUnitUs)));
}

TEST(SpeakerWithoutDevice, KeepsItsTimingsSilently) {
  SilentHost host;
  host.record_audio = true;
  Machine m(host);
  for (int i = 0; i < 33; ++i) QueueTone(m, 1000, 1.0);
  EXPECT_EQ(host.NowMicros(), static_cast<int64_t>(std::ceil(32 * kUnitUs)));
  PlaySpeakerTune(m, "L16BAB");
  // The 33 tones take 33 * 32 units and the tune 216 more, the same waits as with a device, though
  // nothing is recorded.
  EXPECT_EQ(host.NowMicros(), static_cast<int64_t>(std::ceil((33 * 32 + 216) * kUnitUs)));
  EXPECT_TRUE(SoundingRuns(LeftChannel(host.audio_samples())).empty());
}

}  // namespace
}  // namespace zz
