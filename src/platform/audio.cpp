#include "platform/audio.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/fm.h"
#include "platform/machine.h"

namespace zz {

namespace {

// The speaker cannot be heard above this, and a plain square wave there would only fold back
// into audible noise at the device's rate.
constexpr int kHighestAudibleHz = 20000;

int64_t ToneLength(const SpeakerTone& tone, int rate_hz) {
  return tone.units * kTimerPeriodsPerToneUnit * rate_hz;
}

// One device frame of the speaker: a square wave of the front tone, or silence.
int SpeakerSample(Audio& a) {
  if (a.speaker_tones.empty()) {
    a.speaker_elapsed = 0;
    return 0;
  }
  const SpeakerTone& tone = a.speaker_tones.front();
  int value = 0;
  if (tone.frequency_hz >= 37 && tone.frequency_hz <= kHighestAudibleHz) {
    value = a.speaker_phase < 0.5 ? kSpeakerLevel : -kSpeakerLevel;
    a.speaker_phase += static_cast<double>(tone.frequency_hz) / a.rate_hz;
    a.speaker_phase -= std::floor(a.speaker_phase);
  }
  // Tones follow one another back to back: the part of a frame past a tone's end counts
  // towards the next one, so a long run of short tones keeps its exact length.
  a.speaker_elapsed += kTimerHz;
  while (!a.speaker_tones.empty() &&
         a.speaker_elapsed >= ToneLength(a.speaker_tones.front(), a.rate_hz)) {
    a.speaker_elapsed -= ToneLength(a.speaker_tones.front(), a.rate_hz);
    a.speaker_tones.pop_front();
  }
  if (a.speaker_tones.empty()) a.speaker_elapsed = 0;
  return value;
}

// One device frame of a voice, left and right, linearly interpolated between source frames.
void VoiceSample(PcmVoice& v, int& left, int& right) {
  if (!v.active) return;
  const size_t frames = v.samples.size() / static_cast<size_t>(v.channels);
  const auto index = static_cast<size_t>(v.position);
  if (index >= frames) {
    if (!v.more_coming) v.active = false;
    return;
  }
  const double frac = v.position - static_cast<double>(index);
  const size_t next = index + 1 < frames ? index + 1 : index;
  const auto at = [&](size_t frame, int channel) {
    return static_cast<int>(v.samples[frame * v.channels + channel]) - 128;
  };
  const int last_channel = v.channels - 1;
  const double l = at(index, 0) + (at(next, 0) - at(index, 0)) * frac;
  const double r =
      at(index, last_channel) + (at(next, last_channel) - at(index, last_channel)) * frac;
  left += static_cast<int>(std::lround(l * kSampleScale));
  right += static_cast<int>(std::lround(r * kSampleScale));
  v.position += v.step;
  if (static_cast<size_t>(v.position) >= frames && !v.more_coming) v.active = false;
}

// Whether the mixer still has something of the speaker, the bank sound or the WAV effect to
// play.
bool SoundPending(Machine& m) {
  Audio& a = m.audio;
  AudioLock lock(m.host);
  return !a.speaker_tones.empty() || a.dsp.active || a.wav.active;
}

// How often the wait for the sound looks again, and the time given to the device to play what
// it has already taken from the mixer.
constexpr int64_t kSoundPollMicros = 5000;
constexpr int64_t kDeviceBufferMicros = 50000;

}  // namespace

Audio::Audio() = default;

Audio::~Audio() {
  // The host's audio thread must stop pulling before the mixer goes away.
  if (host != nullptr && device_open) host->StopAudio();
}

void Audio::Render(int16_t* out, int frames) {
  RenderMusic(out, frames);
  MixSpeakerAndVoices(out, frames);
}

void Audio::RenderMusic(int16_t* out, int frames) {
  std::fill(out, out + static_cast<ptrdiff_t>(frames) * 2, int16_t{0});
  if (fm) fm->Render(out, frames);
}

void Audio::RenderEffects(int16_t* out, int frames) {
  std::fill(out, out + static_cast<ptrdiff_t>(frames) * 2, int16_t{0});
  MixSpeakerAndVoices(out, frames);
}

void Audio::Advance(int frames) {
  if (fm) fm->Advance(frames);
  constexpr int kChunk = 512;
  int16_t unheard[2 * kChunk];
  for (; frames > 0; frames -= kChunk) {
    const int n = std::min(frames, kChunk);
    std::fill(unheard, unheard + 2 * n, int16_t{0});
    MixSpeakerAndVoices(unheard, n);
  }
}

void Audio::MixSpeakerAndVoices(int16_t* out, int frames) {
  for (int i = 0; i < frames; ++i) {
    const int speaker = SpeakerSample(*this);
    int left = out[2 * i] + speaker;
    int right = out[2 * i + 1] + speaker;
    VoiceSample(dsp, left, right);
    VoiceSample(wav, left, right);
    out[2 * i] = static_cast<int16_t>(std::clamp(left, -32768, 32767));
    out[2 * i + 1] = static_cast<int16_t>(std::clamp(right, -32768, 32767));
  }
}

bool Audio::Sounding() {
  return EffectsSounding() || MusicSounding();
}

bool Audio::MusicSounding() {
  return fm && fm->Sounding();
}

bool Audio::EffectsSounding() {
  return !speaker_tones.empty() || dsp.active || wav.active;
}

bool Audio::MusicPlaying() {
  return fm && fm->Status() != 0;
}

bool StartAudio(Machine& m) {
  Audio& a = m.audio;
  if (a.start_tried) return a.device_open;
  a.start_tried = true;
  a.host = &m.host;
  a.rate_hz = m.host.AudioRateHz();
  if (m.host.HasFmChip()) a.fm = std::make_unique<FmMusic>(a.rate_hz);
  a.device_open = m.host.StartAudio(a);
  // Without a device there is no chip to hear: the music driver is not resident.
  if (!a.device_open) a.fm.reset();
  return a.device_open;
}

void StartVoice(Machine& m, PcmVoice& voice, std::vector<uint8_t> samples, int channels,
                int rate_hz, bool more_coming) {
  StartAudio(m);
  AudioLock lock(m.host);
  voice.samples = std::move(samples);
  voice.channels = std::max(1, channels);
  voice.step = static_cast<double>(rate_hz) / m.audio.rate_hz;
  voice.position = 0.0;
  voice.more_coming = more_coming;
  voice.active = rate_hz > 0;
}

void AppendVoiceSamples(Machine& m, PcmVoice& voice, const uint8_t* samples, size_t size,
                        bool last) {
  AudioLock lock(m.host);
  // Drop the frames already played, keeping one for the interpolation into the new block.
  const auto played = static_cast<size_t>(voice.position);
  const size_t frames = voice.samples.size() / static_cast<size_t>(voice.channels);
  const size_t drop = std::min(played, frames) > 0 ? std::min(played, frames) - 1 : 0;
  voice.samples.erase(voice.samples.begin(),
                      voice.samples.begin() + static_cast<ptrdiff_t>(drop * voice.channels));
  voice.position -= static_cast<double>(drop);
  voice.samples.insert(voice.samples.end(), samples, samples + size);
  voice.more_coming = !last;
}

void StopVoice(Machine& m, PcmVoice& voice) {
  AudioLock lock(m.host);
  voice.active = false;
  voice.more_coming = false;
  voice.samples.clear();
  voice.position = 0.0;
}

void WaitForSoundToFinish(Machine& m, int max_ms) {
  if (!m.audio.device_open) return;
  const int64_t deadline = m.host.NowMicros() + int64_t{std::max(0, max_ms)} * 1000;
  while (SoundPending(m) && m.host.NowMicros() < deadline) {
    m.host.WaitUntil(std::min(deadline, m.host.NowMicros() + kSoundPollMicros));
  }
  m.host.WaitUntil(std::min(deadline, m.host.NowMicros() + kDeviceBufferMicros));
}

}  // namespace zz
