#include "platform/host/sdl/sdl_audio.h"

#include <algorithm>
#include <cstring>

#include "platform/host/frame.h"

namespace zz {

namespace {

// A silent audio device is paused at once, so the next click sounds as quickly as ever, and
// closed after this much silence: a paused device's thread still wakes to write silence.
constexpr int64_t kAudioCloseAfterMicros = 2000000;

}  // namespace

void SdlAudio::Callback(void* self, Uint8* stream, int len) {
  auto* audio = static_cast<SdlAudio*>(self);
  if (audio->renderer_ == nullptr) {
    std::memset(stream, 0, static_cast<size_t>(len));
    return;
  }
  auto* out = reinterpret_cast<int16_t*>(stream);
  audio->renderer_->Render(out, len / 4);
  if (audio->listening_ && std::any_of(out, out + len / 2, [](int16_t v) { return v != 0; })) {
    audio->listening_ = false;
    audio->heard_us_ = MicrosSince(audio->start_);
  }
}

bool SdlAudio::OpenDevice() {
  SDL_AudioSpec want{};
  want.freq = kRateHz;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = 512;  // about 12 ms
  want.callback = &SdlAudio::Callback;
  want.userdata = this;
  SDL_AudioSpec have{};
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device_ == 0) return false;
  paused_ = false;
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

bool SdlAudio::Start(AudioRenderer& renderer) {
  if (renderer_ != nullptr) {
    Lock();
    renderer_ = &renderer;
    Unlock();
    return true;
  }
  renderer_ = &renderer;
  if (!OpenDevice()) {
    renderer_ = nullptr;
    return false;
  }
  return true;
}

void SdlAudio::Stop() {
  if (device_ != 0) SDL_CloseAudioDevice(device_);
  device_ = 0;
  paused_ = false;
  renderer_ = nullptr;
}

void SdlAudio::Lock() {
  if (device_ != 0) SDL_LockAudioDevice(device_);
}

void SdlAudio::Unlock() {
  if (renderer_ == nullptr) return;
  // A closed device has no thread to race with, so it opens only now, with the mixer ready.
  if (device_ == 0) {
    if (renderer_->Sounding()) OpenDevice();
    return;
  }
  if (paused_ && renderer_->Sounding()) {
    paused_ = false;
    SDL_PauseAudioDevice(device_, 0);
  }
  SDL_UnlockAudioDevice(device_);
}

void SdlAudio::RestIfSilent() {
  if (device_ == 0 || renderer_ == nullptr) return;
  if (paused_) {
    if (MicrosSince(start_) - paused_us_ < kAudioCloseAfterMicros) return;
    SDL_CloseAudioDevice(device_);
    device_ = 0;
    paused_ = false;
    return;
  }
  SDL_LockAudioDevice(device_);
  if (!renderer_->Sounding()) {
    // Nothing to mix: the device's thread plays silence without calling the mixer.
    paused_ = true;
    paused_us_ = MicrosSince(start_);
    SDL_PauseAudioDevice(device_, 1);
  }
  SDL_UnlockAudioDevice(device_);
}

}  // namespace zz
