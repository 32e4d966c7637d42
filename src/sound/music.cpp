#include "sound/music.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "platform/audio.h"
#include "platform/files.h"
#include "platform/fm.h"
#include "platform/machine.h"

namespace zz {

namespace {

constexpr size_t kClockRateOffset = 12;  // clock ticks per second in the file header

}  // namespace

int64_t MusicTimerDivisor(int ticks_per_second) {
  if (ticks_per_second <= 0) return 0;
  // Below 19 ticks a second the divisor is larger than a PC timer's 16 bits could hold; the
  // driver's clock here counts in rendered samples and takes it as it is, so the tune keeps
  // its tempo instead of running at the timer's slowest rate.
  return kTimerHz / ticks_per_second;
}

int DetectMusicDriver(Machine& m) {
  if (!m.host.HasFmChip()) return 0;
  if (!StartAudio(m)) return 0;
  AudioLock lock(m.host);
  if (!m.audio.fm) m.audio.fm = std::make_unique<FmMusic>(m.audio.rate_hz);
  return kMusicDriverInterrupt;
}

void StopMusic(Machine& m) {
  {
    AudioLock lock(m.host);
    if (!m.audio.fm) return;
    m.audio.fm->Stop();
  }
  m.host.LogEvent("music stop");
}

void PlayMusicFile(Machine& m, const std::string& name, std::vector<uint8_t>& buffer) {
  {
    AudioLock lock(m.host);
    if (m.audio.fm) m.audio.fm->Stop();
  }
  if (name.empty()) return;
  GameFile file;
  if (OpenGameFile(m, name, kOpenRead, file) != kFileOk) return;
  size_t got = 0;
  if (!buffer.empty() && file.Read(buffer.data(), buffer.size(), got) != kFileOk) return;
  file.Close();
  if (got < 2 || buffer[0] != 'C' || buffer[1] != 'T') return;
  // A header too short to hold the clock rate gives none.
  const int ticks_per_second = got >= kClockRateOffset + 2
                                   ? buffer[kClockRateOffset] | (buffer[kClockRateOffset + 1] << 8)
                                   : 0;
  const int64_t divisor = MusicTimerDivisor(ticks_per_second);
  if (divisor == 0) return;
  bool started = false;
  {
    AudioLock lock(m.host);
    if (!m.audio.fm) return;
    // The driver plays from its own copy, so a change to the buffer cannot disturb the tune.
    started = m.audio.fm->Start(
        std::vector<uint8_t>(buffer.begin(), buffer.begin() + static_cast<ptrdiff_t>(got)),
        divisor);
  }
  if (started) m.host.LogEvent("music start " + name);
}

int MusicStatus(Machine& m) {
  AudioLock lock(m.host);
  return m.audio.fm ? m.audio.fm->Status() : 0;
}

void PauseMusic(Machine& m) {
  {
    AudioLock lock(m.host);
    if (!m.audio.fm) return;
    m.audio.fm->Pause();
  }
  m.host.LogEvent("music pause");
}

void ResumeMusic(Machine& m) {
  {
    AudioLock lock(m.host);
    if (!m.audio.fm) return;
    m.audio.fm->Resume();
  }
  m.host.LogEvent("music resume");
}

}  // namespace zz
