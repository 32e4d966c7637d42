// The window's host's one audio device: it plays what the game's mixer renders, and rests in two
// steps while nothing sounds: first paused, then, after a longer silence, closed, so that its
// thread no longer wakes. The mixer stays offered meanwhile, and the next sound opens the device
// again.
#ifndef ZZ_PLATFORM_HOST_SDL_SDL_AUDIO_H
#define ZZ_PLATFORM_HOST_SDL_SDL_AUDIO_H

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstdint>

#include "platform/host_interface.h"

namespace zz {

class SdlAudio {
 public:
  static constexpr int kRateHz = 44100;

  // start: the host's clock, which the device's times are measured on.
  explicit SdlAudio(std::chrono::steady_clock::time_point start) : start_(start) {}
  ~SdlAudio() { Stop(); }
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  // Whether a device is open now (it may be resting paused).
  bool Open() const { return device_ != 0; }
  // Whether a mixer is playing, from Start until Stop (the device may be closed at rest).
  bool Started() const { return renderer_ != nullptr; }
  // Plays what `renderer` mixes from now on; false when no device opens.
  bool Start(AudioRenderer& renderer);
  // Closes the device and forgets the mixer.
  void Stop();
  void Lock();
  // The game has just changed what plays: a device resting in silence wakes for it.
  void Unlock();
  // Pauses a device with nothing to mix, and closes one that has been paused for long.
  void RestIfSilent();

  // Click-to-sound: from now on the audio thread looks for the first sound the mixer gives;
  // TakeHeardAt gives once the time it found it, on the host's clock (-1 before).
  void ListenForSound() { listening_ = true; }
  int64_t TakeHeardAt() { return heard_us_.exchange(-1); }

 private:
  static void Callback(void* self, Uint8* stream, int len);
  bool OpenDevice();

  std::chrono::steady_clock::time_point start_;
  SDL_AudioDeviceID device_ = 0;       // 0 while closed
  AudioRenderer* renderer_ = nullptr;  // from Start until Stop
  bool paused_ = false;
  int64_t paused_us_ = 0;  // when the device was paused
  std::atomic<bool> listening_{false};
  std::atomic<int64_t> heard_us_{-1};
};

}  // namespace zz

#endif  // ZZ_PLATFORM_HOST_SDL_SDL_AUDIO_H
