// The window's host's audio output, on two devices: one for the background music, which takes
// long blocks so that its thread wakes seldom while a tune plays on its own, and one for
// everything else (button clicks, bank sounds, effects, the speaker), which takes short blocks so
// that a click is heard at once. Each device rests in two steps while its part is silent: first
// paused, then, after a longer silence, closed, so that its thread no longer wakes. The mixer
// stays offered meanwhile, and the next sound of a part opens its device again.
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

  // start: the host's clock, which the devices' times are measured on. wake_event: the event
  // the music's device pushes when a tune ends or the music falls silent, so that the main loop
  // starts the next tune or rests the device.
  SdlAudio(std::chrono::steady_clock::time_point start, Uint32 wake_event)
      : start_(start),
        wake_event_(wake_event == static_cast<Uint32>(-1) ? static_cast<Uint32>(SDL_USEREVENT)
                                                          : wake_event) {}
  ~SdlAudio() { Stop(); }
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  // Whether a device is open now (it may be resting paused).
  bool Open() const { return effects_.id != 0 || music_.id != 0; }
  // Whether a mixer is playing, from Start until Stop (the devices may be closed at rest).
  bool Started() const { return renderer_ != nullptr; }
  // Plays what `renderer` mixes from now on; false when no device opens.
  bool Start(AudioRenderer& renderer);
  // Closes the devices and forgets the mixer.
  void Stop();
  void Lock();
  // The game has just changed what plays: a device resting in silence wakes for it.
  void Unlock();
  // Pauses a device whose part has nothing to mix, and closes one that has been paused for long.
  void RestIfSilent();
  // Nothing waits for RestIfSilent: no device is paused on its way to closing and the effects'
  // device is closed. The main loop may then sleep long between its idle passes.
  bool Resting() const;

  // Click-to-sound: from now on the effects' thread looks for the first sound the mixer gives;
  // TakeHeardAt gives once the time it found it, on the host's clock (-1 before).
  void ListenForSound() { listening_ = true; }
  int64_t TakeHeardAt() { return heard_us_.exchange(-1); }

 private:
  enum class Part { kEffects, kMusic };
  struct Device {
    SdlAudio* owner;
    Part part;
    int frames;                // a block, as the device's thread asks for it
    SDL_AudioDeviceID id = 0;  // 0 while closed
    bool paused = false;
    int64_t paused_us = 0;  // when the device was paused
  };

  static void Callback(void* device, Uint8* stream, int len);
  bool OpenDevice(Device& d);
  void CloseDevice(Device& d);
  bool PartSounding(const Device& d) const;
  void Revive(Device& d);
  void RestIfSilent(Device& d);

  std::chrono::steady_clock::time_point start_;
  Uint32 wake_event_;
  AudioRenderer* renderer_ = nullptr;  // from Start until Stop
  // About 12 ms a block: a click is heard within one. About 93 ms for the music, whose thread
  // then wakes an eighth as often; a pause or a stop of the music is heard that much later.
  Device effects_{this, Part::kEffects, 512};
  Device music_{this, Part::kMusic, 4096};
  // The music's own device could not be opened: the music is mixed with the effects instead.
  std::atomic<bool> music_with_effects_{false};
  std::atomic<bool> listening_{false};
  std::atomic<int64_t> heard_us_{-1};
};

}  // namespace zz

#endif  // ZZ_PLATFORM_HOST_SDL_SDL_AUDIO_H
