// The wait at the program's end for the last sounds: the speaker queue, the bank sound and the
// WAV effect are heard out, within a bound.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/audio.h"
#include "platform/host/headless/headless_host.h"
#include "platform/machine.h"
#include "platform/speaker.h"
#include "unit/audio_measure.h"

namespace zz {
namespace {

using testing::LeftChannel;
using testing::SoundingRuns;

// The extra time given to the device's own buffer once the mixer has nothing left.
constexpr int64_t kTailUs = 50000;

struct SoundFinish : ::testing::Test {
  SoundFinish() {
    host.record_audio = true;
    host.Attach(m);
  }
  HeadlessHost host;
  Machine m{host};
};

// A host whose audio device never opens.
struct SilentHost : HeadlessHost {
  bool StartAudio(AudioRenderer&) override { return false; }
};

TEST_F(SoundFinish, WaitsForTheLastSpeakerToneToBeHeard) {
  host.WaitUntil(10000);
  QueueTone(m, 500, 0.5);
  QueueTone(m, 1000, 0.5);
  const double end_us = 10000 + 2 * 16 * 2048e6 / 1193180.0;  // two tones of 16 units
  WaitForSoundToFinish(m, 2000);
  EXPECT_GE(static_cast<double>(host.NowMicros()), end_us);
  EXPECT_LE(static_cast<double>(host.NowMicros()), end_us + 5000 + kTailUs + 1000);
  // Both tones were played to their end.
  const std::vector<int> heard = LeftChannel(host.audio_samples());
  const auto runs = SoundingRuns(heard, 10);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_NEAR(static_cast<double>(runs[0].end) * 1e6 / testing::kRate, end_us, 100.0);
}

TEST_F(SoundFinish, WaitsForTheBankSoundAndTheWaveEffect) {
  StartVoice(m, m.audio.dsp, std::vector<uint8_t>(4410, 200), 1, 44100, false);  // 0.1 s
  StartVoice(m, m.audio.wav, std::vector<uint8_t>(2205, 60), 1, 11025, false);   // 0.2 s
  WaitForSoundToFinish(m, 2000);
  EXPECT_GE(host.NowMicros(), 200000);
  EXPECT_LE(host.NowMicros(), 200000 + 5000 + kTailUs + 1000);
  EXPECT_FALSE(m.audio.dsp.active);
  EXPECT_FALSE(m.audio.wav.active);
}

TEST_F(SoundFinish, GivesUpAtItsBound) {
  // 32 tones of 10 ticks: about 17.6 s of speaker queued.
  for (int i = 0; i < 32; ++i) QueueTone(m, 400 + 10 * i, 10.0);
  WaitForSoundToFinish(m, 2000);
  EXPECT_EQ(host.NowMicros(), 2000000);
}

TEST_F(SoundFinish, NothingPlayingWaitsOnlyForTheDevice) {
  StartAudio(m);
  WaitForSoundToFinish(m, 2000);
  EXPECT_EQ(host.NowMicros(), kTailUs);
}

TEST(SoundFinishWithoutDevice, ReturnsAtOnce) {
  SilentHost host;
  Machine m(host);
  host.Attach(m);
  QueueTone(m, 500, 5.0);
  const int64_t before = host.NowMicros();
  WaitForSoundToFinish(m, 2000);
  EXPECT_EQ(host.NowMicros(), before);
}

}  // namespace
}  // namespace zz
