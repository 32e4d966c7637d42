#include "platform/host/sdl/sdl_audio.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/host/frame.h"

namespace zz {

namespace {

// A silent device is paused at once, so the next click sounds as quickly as ever, and closed
// after this much silence: a paused device's thread still wakes to write silence.
constexpr int64_t kAudioCloseAfterMicros = 2000000;

}  // namespace

void SdlAudio::Callback(void* device, Uint8* stream, int len) {
  auto* d = static_cast<Device*>(device);
  SdlAudio* audio = d->owner;
  AudioRenderer* renderer = audio->renderer_;
  if (renderer == nullptr) {
    std::memset(stream, 0, static_cast<size_t>(len));
    return;
  }
  auto* out = reinterpret_cast<int16_t*>(stream);
  const int frames = len / 4;
  const bool effects = d->part == Part::kEffects;
  const bool music = !effects || audio->music_with_effects_;
  // The music's state is read only by the thread that renders it.
  std::optional<MusicWatch> watch;
  if (music) watch.emplace(*renderer);
  if (!effects) {
    renderer->RenderMusic(out, frames);
  } else if (music) {
    renderer->Render(out, frames);
  } else {
    renderer->RenderEffects(out, frames);
  }
  if (watch && watch->Ended()) {
    // The tune has ended, or the music has fallen silent: the main loop, perhaps asleep,
    // starts the next tune now, or rests the device.
    SDL_Event e{};
    e.type = audio->wake_event_;
    SDL_PushEvent(&e);
  }
  if (effects && audio->listening_ &&
      std::any_of(out, out + len / 2, [](int16_t v) { return v != 0; })) {
    audio->listening_ = false;
    audio->heard_us_ = MicrosSince(audio->start_);
  }
}

bool SdlAudio::OpenDevice(Device& d) {
  SDL_AudioSpec want{};
  want.freq = kRateHz;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = static_cast<Uint16>(d.frames);
  want.callback = &SdlAudio::Callback;
  want.userdata = &d;
  SDL_AudioSpec have{};
  d.id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (d.id == 0) return false;
  d.paused = false;
  SDL_PauseAudioDevice(d.id, 0);
  return true;
}

void SdlAudio::CloseDevice(Device& d) {
  if (d.id != 0) SDL_CloseAudioDevice(d.id);
  d.id = 0;
  d.paused = false;
}

bool SdlAudio::PartSounding(const Device& d) const {
  if (d.part == Part::kMusic) return renderer_->MusicSounding();
  return renderer_->EffectsSounding() || (music_with_effects_ && renderer_->MusicSounding());
}

bool SdlAudio::Start(AudioRenderer& renderer) {
  if (renderer_ != nullptr) {
    Lock();
    renderer_ = &renderer;
    Unlock();
    return true;
  }
  renderer_ = &renderer;
  // The effects' device answers whether sound can be heard at all.
  if (!OpenDevice(effects_)) {
    renderer_ = nullptr;
    return false;
  }
  // Some outputs take one device at a time: then the music is mixed with the effects. The
  // music's device, once open, rests like the other until the first tune.
  music_with_effects_ = !OpenDevice(music_);
  return true;
}

void SdlAudio::Stop() {
  CloseDevice(music_);
  CloseDevice(effects_);
  renderer_ = nullptr;
}

void SdlAudio::Lock() {
  // Always in this order, the music's first; each device's thread holds only its own lock.
  if (music_.id != 0) SDL_LockAudioDevice(music_.id);
  if (effects_.id != 0) SDL_LockAudioDevice(effects_.id);
}

void SdlAudio::Revive(Device& d) {
  if (d.id == 0) {
    // A closed device has no thread to race with, so it opens only now, with the mixer ready.
    if (!PartSounding(d) || OpenDevice(d)) return;
    // The output took no second device: from now on one device plays both parts, the one
    // with short blocks, so that clicks are still heard at once.
    music_with_effects_ = true;
    CloseDevice(music_);
    if (effects_.id == 0) {
      OpenDevice(effects_);
    } else if (effects_.paused) {
      effects_.paused = false;
      SDL_PauseAudioDevice(effects_.id, 0);
    }
    return;
  }
  if (d.paused && PartSounding(d)) {
    d.paused = false;
    SDL_PauseAudioDevice(d.id, 0);
  }
}

void SdlAudio::Unlock() {
  if (renderer_ == nullptr) return;
  // Which devices were locked: none opens or closes between Lock and Unlock.
  const SDL_AudioDeviceID music = music_.id;
  const SDL_AudioDeviceID effects = effects_.id;
  if (effects != 0) SDL_UnlockAudioDevice(effects);
  if (music != 0) SDL_UnlockAudioDevice(music);
  if (!music_with_effects_) Revive(music_);
  Revive(effects_);
}

void SdlAudio::RestIfSilent(Device& d) {
  if (d.id == 0) return;
  if (d.paused) {
    if (MicrosSince(start_) - d.paused_us < kAudioCloseAfterMicros) return;
    CloseDevice(d);
    return;
  }
  SDL_LockAudioDevice(d.id);
  if (!PartSounding(d)) {
    // Nothing to mix: the device's thread plays silence without calling the mixer.
    d.paused = true;
    d.paused_us = MicrosSince(start_);
    SDL_PauseAudioDevice(d.id, 1);
  }
  SDL_UnlockAudioDevice(d.id);
}

void SdlAudio::RestIfSilent() {
  if (renderer_ == nullptr) return;
  RestIfSilent(music_);
  RestIfSilent(effects_);
}

bool SdlAudio::Resting() const {
  return effects_.id == 0 && (music_.id == 0 || !music_.paused);
}

}  // namespace zz
