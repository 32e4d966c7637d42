// The machine's sound hardware: PC speaker, sound card output and FM chip, mixed into one
// stream for the host's audio device.
//
// The game changes what the mixer reads only under AudioLock(m.host); the host's audio thread
// (or the headless host's virtual clock) pulls the mix through Render.
#ifndef ZZ_PLATFORM_AUDIO_H
#define ZZ_PLATFORM_AUDIO_H

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "platform/host_interface.h"

namespace zz {

struct Machine;
class FmMusic;

// Timer input frequency of the PC; a clock tick is 65536 of its periods, and the speaker queue
// times its tones in thirty-seconds of a tick.
constexpr int64_t kTimerHz = 1193180;
constexpr int64_t kTimerPeriodsPerToneUnit = 65536 / 32;

struct SpeakerTone {
  int frequency_hz = 0;  // below 37 Hz: silent
  int64_t units = 0;     // thirty-seconds of a clock tick
};

// One stream of 8-bit unsigned samples at its own rate, resampled to the device's rate.
struct PcmVoice {
  std::vector<uint8_t> samples;  // interleaved when stereo
  int channels = 1;
  double step = 0.0;      // source frames per device frame
  double position = 0.0;  // source frame being played
  bool active = false;
  bool more_coming = false;  // a stream whose next block has not arrived yet: wait, don't end
};

// The card's settings as the toolbox keeps them.
struct SoundCardSettings {
  int port = 0x220;
  int irq = 7;
  int dma = 1;
};

struct Audio : AudioRenderer {
  Audio();
  ~Audio() override;
  Audio(const Audio&) = delete;
  Audio& operator=(const Audio&) = delete;

  // Mixes the speaker, the bank sound, the WAV effect and the FM music.
  void Render(int16_t* out, int frames) override;
  // The speaker and the voices as in Render; the music's sequencer without the FM chip.
  void Advance(int frames) override;
  // A tone, a voice or the music (or the fade of one) still to be heard.
  bool Sounding() override;
  // The FM music alone, and the speaker with the two voices alone; Render adds them.
  void RenderMusic(int16_t* out, int frames) override;
  void RenderEffects(int16_t* out, int frames) override;
  bool MusicSounding() override;
  bool EffectsSounding() override;
  bool MusicPlaying() override;

  // --- Device ---
  Host* host = nullptr;  // set once the mixer has been offered to the host
  bool start_tried = false;
  bool device_open = false;  // false: the game runs silent, with its timings kept
  int rate_hz = 44100;

  // --- Speaker, as the mixer plays it ---
  std::deque<SpeakerTone> speaker_tones;  // the front one is sounding
  int64_t speaker_elapsed = 0;            // into the front tone, in device frames x kTimerHz
  double speaker_phase = 0.0;             // 0..1, carried across tones so they join without clicks
  // --- Speaker, as the game times it: the end of each queued tone, in host microseconds ---
  std::deque<double> speaker_ends_us;

  PcmVoice dsp;  // the bank sound through the card's DSP
  PcmVoice wav;  // the WAV effect being played

  SoundCardSettings card;

  // The FM chip with the music driver's sequencer; made when the mixer starts, null while there
  // is none.
  std::unique_ptr<FmMusic> fm;

 private:
  // Adds the speaker and the two voices into `frames` frames of `out`.
  void MixSpeakerAndVoices(int16_t* out, int frames);
};

// Offers the mixer to the host's audio device, once; later calls give the first answer. True
// when sound can be heard.
bool StartAudio(Machine& m);

// Starts `samples` (8-bit unsigned) on a voice at rate_hz, cutting off what it was playing.
// `more_coming` keeps the voice waiting at its end for AppendVoiceSamples.
void StartVoice(Machine& m, PcmVoice& voice, std::vector<uint8_t> samples, int channels,
                int rate_hz, bool more_coming);
// Adds the next block of a stream; `last` says no block follows.
void AppendVoiceSamples(Machine& m, PcmVoice& voice, const uint8_t* samples, size_t size,
                        bool last);
void StopVoice(Machine& m, PcmVoice& voice);

// Waits until the speaker's queued tones, the bank sound and the WAV effect have all been
// played out, and a moment more for what the output device still holds, but no longer than
// max_ms. Returns at once when no sound can be heard.
void WaitForSoundToFinish(Machine& m, int max_ms);

// Mixer levels: the peak of each source at full swing.
constexpr int kSpeakerLevel = 6000;
constexpr int kSampleScale = 64;  // 8-bit sample offset from 128, times this

}  // namespace zz

#endif  // ZZ_PLATFORM_AUDIO_H
