/*
 * Plays small CMF tunes, written to a scratch folder, through the music calls and checks them in
 * three ways: the status, the host's log and the energy of the recorded sound. The tests find the
 * driver first, then start a file with a buffer of their own that holds its bytes. Waiting on the
 * virtual clock is what renders the music, so a tune of one second ends after a wait of one
 * second.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/fm.h"
#include "platform/host/headless/headless_host.h"
#include "platform/machine.h"
#include "sound/cmf_write.h"
#include "sound/music.h"
#include "unit/files_scratch_dir.h"
#include "unit/host_log.h"

namespace zz {
namespace {

void WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
  std::ofstream(name, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

// One held note for `seconds` at 96 ticks a second.
std::vector<uint8_t> Tune(int seconds) {
  CmfWriter w;
  w.At(0, {0x90, 69, 127}).End(static_cast<uint32_t>(96 * seconds));
  return w.Build();
}

struct MusicFixture : ::testing::Test {
  MusicFixture() {
    // Without this no samples are kept and RecentEnergy has nothing to measure.
    host.record_audio = true;
    host.Attach(m);
    WriteFile("TUNE.CMF", Tune(1));
  }
  // Lets the game's clock run for ms milliseconds; the music renders meanwhile.
  void Wait(int ms) { host.WaitUntil(host.NowMicros() + ms * 1000); }
  // Mean square of the left channel of what was heard in the last ms milliseconds.
  double RecentEnergy(int ms) {
    const std::vector<int16_t>& s = host.audio_samples();
    // Samples alternate left and right at 44100 frames a second, so 300 ms is 13230 frames and the
    // left sample of frame f is at 2 * f. Ask for more than 0 ms and no more than was recorded: a
    // larger window wraps the unsigned start, and the loop adds nothing.
    const size_t frames = static_cast<size_t>(ms) * 44100 / 1000;
    double sum = 0.0;
    for (size_t f = s.size() / 2 - frames; f < s.size() / 2; ++f)
      sum += double(s[2 * f]) * s[2 * f];
    return sum / static_cast<double>(frames);
  }
  std::vector<std::string> MusicLog() const { return testing::LoggedEvents(host, "music "); }
  testing::ScratchDir dir;
  HeadlessHost host;
  Machine m{host};
  // The length is passed in parentheses because braces around it would be read as a list of
  // elements.
  std::vector<uint8_t> buffer = std::vector<uint8_t>(kMusicBufferBytes);
};

TEST_F(MusicFixture, TunePlaysAndItsStatusFallsToZeroAtItsEnd) {
  const int driver = DetectMusicDriver(m);
  EXPECT_GE(driver, 0x80);
  EXPECT_LE(driver, 0xBF);
  // The file on disk is TUNE.CMF, so the name is matched without regard to case, while the log
  // keeps it as the caller wrote it.
  PlayMusicFile(m, "tune.cmf", buffer);
  EXPECT_NE(MusicStatus(m), 0);
  EXPECT_EQ(buffer[0], 'C');  // the file is in the caller's buffer
  Wait(500);
  EXPECT_NE(MusicStatus(m), 0);
  EXPECT_GT(RecentEnergy(300), 1e5);
  // 500 + 520 ms passes the end of the one-second tune by 20 ms. A tune that ends by itself adds
  // no stop to the log.
  Wait(520);
  EXPECT_EQ(MusicStatus(m), 0);
  EXPECT_EQ(MusicLog(), std::vector<std::string>{"music start tune.cmf"});
}

TEST_F(MusicFixture, PauseIsSilentAndResumeGoesOn) {
  DetectMusicDriver(m);
  PlayMusicFile(m, "TUNE.CMF", buffer);
  Wait(600);
  PauseMusic(m);
  Wait(2000);
  // The window leaves out the fade and one more millisecond, so exact silence can be asked for.
  // The status stays non-zero although the pause is longer than the whole tune.
  EXPECT_EQ(RecentEnergy(2000 - FmMusic::kRampMs - 1), 0.0);  // silent once faded out
  EXPECT_NE(MusicStatus(m), 0);
  ResumeMusic(m);
  Wait(300);
  EXPECT_GT(RecentEnergy(300), 1e5);
  // The tune had 400 ms left when it was paused, and 300 + 200 ms runs past that.
  Wait(200);
  EXPECT_EQ(MusicStatus(m), 0);
  EXPECT_EQ(MusicLog(),
            (std::vector<std::string>{"music start TUNE.CMF", "music pause", "music resume"}));
}

TEST_F(MusicFixture, StopMusicSilencesWithinTheFade) {
  DetectMusicDriver(m);
  PlayMusicFile(m, "TUNE.CMF", buffer);
  Wait(300);
  StopMusic(m);
  // The status falls at once, while the sound still has its fade to go through.
  EXPECT_EQ(MusicStatus(m), 0);
  Wait(100);
  EXPECT_EQ(RecentEnergy(100 - FmMusic::kRampMs - 1), 0.0);
  EXPECT_EQ(MusicLog().back(), "music stop");
}

// Each file breaks one thing: a letter of the signature, a clock rate of zero, a header cut off
// after four bytes, or a music offset of 0xFFFF that lies beyond the end.
TEST_F(MusicFixture, FilesThatCannotPlayLeaveTheMusicStopped) {
  std::vector<uint8_t> no_signature = Tune(1);
  no_signature[1] = 'X';
  WriteFile("BADSIG.CMF", no_signature);
  std::vector<uint8_t> no_clock = Tune(1);
  no_clock[12] = no_clock[13] = 0;
  WriteFile("NOCLOCK.CMF", no_clock);
  WriteFile("SHORT.CMF", {'C', 'T', 'M', 'F'});
  std::vector<uint8_t> music_outside = Tune(1);
  music_outside[8] = music_outside[9] = 0xFF;
  WriteFile("OUTSIDE.CMF", music_outside);

  DetectMusicDriver(m);
  for (const char* name :
       {"", "MISSING.CMF", "BADSIG.CMF", "NOCLOCK.CMF", "SHORT.CMF", "OUTSIDE.CMF"}) {
    SCOPED_TRACE(name);
    PlayMusicFile(m, "TUNE.CMF", buffer);
    ASSERT_NE(MusicStatus(m), 0);
    PlayMusicFile(m, name, buffer);  // stops the tune before it looks at the file
    EXPECT_EQ(MusicStatus(m), 0);
    Wait(50);
    EXPECT_EQ(RecentEnergy(50 - FmMusic::kRampMs - 1), 0.0);
    // A file that is refused logs no start, and stopping the tune to look at it logs no stop.
    EXPECT_EQ(MusicLog().back(), "music start TUNE.CMF");
  }
}

TEST_F(MusicFixture, OnlyWhatFitsTheBufferIsRead) {
  // A tune longer than the buffer: what was read plays, and stops where the buffer ended.
  CmfWriter w;
  w.At(0, {0x90, 69, 127});
  // These events all fall on tick 0, so the driver runs through them to the end of the buffer at
  // once and the status is zero without a wait.
  for (int i = 0; i < 40000; ++i) w.At(0, {0xB0, 0x10, 0});  // a controller the driver ignores
  w.End(96);
  WriteFile("LONG.CMF", w.Build());
  DetectMusicDriver(m);
  PlayMusicFile(m, "LONG.CMF", buffer);
  EXPECT_EQ(MusicStatus(m), 0);
}

TEST(MusicWithoutDriver, EveryOperationDoesNothing) {
  testing::ScratchDir dir;
  WriteFile("TUNE.CMF", Tune(1));
  HeadlessHost host;
  host.conditions.fm = false;
  Machine m{host};
  host.Attach(m);
  EXPECT_EQ(DetectMusicDriver(m), 0);
  std::vector<uint8_t> buffer(kMusicBufferBytes);
  PlayMusicFile(m, "TUNE.CMF", buffer);
  EXPECT_EQ(MusicStatus(m), 0);
  PauseMusic(m);
  ResumeMusic(m);
  StopMusic(m);
  // Looks for the word anywhere in an event, so neither a start nor a pause, resume or stop may
  // have been logged.
  for (const LogRecord& record : host.log())
    EXPECT_EQ(record.event.find("music"), std::string::npos);
}

// The divisor is 1193180 over the rate, rounded down: 96 gives 12428.96, kept as 12428. A rate of
// zero gives 0 instead of a division by zero.
TEST(MusicTimerDivisor, FromTheClockRate) {
  EXPECT_EQ(MusicTimerDivisor(0), 0);
  EXPECT_EQ(MusicTimerDivisor(96), 12428);
  EXPECT_EQ(MusicTimerDivisor(560), 2130);
  EXPECT_EQ(MusicTimerDivisor(19), 62798);
  EXPECT_EQ(MusicTimerDivisor(18), 66287);  // past what a 16-bit timer could count
  EXPECT_EQ(MusicTimerDivisor(10), 119318);
  EXPECT_EQ(MusicTimerDivisor(1), 1193180);
}

TEST_F(MusicFixture, ASlowTuneKeepsItsOwnTempo) {
  // Each tune holds its note for 20 ticks: 1 s at 20 ticks a second, 2 s at 10, 4 s at 5.
  DetectMusicDriver(m);
  // Rate 20 needs a divisor of 59659, which fits in 16 bits; 10 and 5 need 119318 and 238636,
  // which do not, and must not play faster for it.
  for (int rate : {20, 10, 5}) {
    SCOPED_TRACE(rate);
    CmfWriter w;
    w.ticks_per_second = rate;
    w.At(0, {0x90, 69, 127}).End(20);
    WriteFile("SLOW.CMF", w.Build());
    PlayMusicFile(m, "SLOW.CMF", buffer);
    const int length_ms = 20 * 1000 / rate;
    // Looks 50 ms before the end and 50 ms after it, so a tempo slightly off fails on one side or
    // the other.
    Wait(length_ms - 50);
    EXPECT_NE(MusicStatus(m), 0);
    EXPECT_GT(RecentEnergy(50), 1e5);
    Wait(100);
    EXPECT_EQ(MusicStatus(m), 0);
  }
}

}  // namespace
}  // namespace zz
