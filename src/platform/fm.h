// The FM chip and the resident music driver: a sequencer for Creative Music Files (".CMF")
// playing on an emulated OPL2 chip, as one source of the machine's audio mix.
//
// The file reader and the sequencer (CmfTune, CmfSequencer) are pure code over bytes: they never
// read outside the bytes they are given and every step consumes input, so a broken tune ends
// early instead of hanging. FmMusic puts them on the chip and times them in rendered samples.
//
// How the mixer uses FmMusic (Audio::fm, src/platform/audio.h):
// - Make it once the device's rate is known: `fm = std::make_unique<FmMusic>(rate_hz)`.
// - Call `fm->Render(out, frames)` from the mix, under the host's audio lock, with `out` already
//   holding the rest of the mix (or zeros): Render ADDS the music into the `frames` interleaved
//   stereo frames (left, right) and saturates at the 16-bit limits.
// - The game calls every other member (Start, Stop, Pause, Resume, Status) only under
//   AudioLock(m.host); FmMusic does no locking of its own.
// Music advances only as Render (or Advance, for time no one listens to) is called, so the tempo
// follows rendered time: real time on the device, virtual time in the headless host.
#ifndef ZZ_PLATFORM_FM_H
#define ZZ_PLATFORM_FM_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace zz {

// --- The file ---

// One instrument of the file: the OPL register values of a voice's two operators.
struct CmfInstrument {
  uint8_t characteristic[2] = {0, 0};   // 20h: tremolo, vibrato, sustain, KSR, multiple
  uint8_t level[2] = {0, 0};            // 40h: key scaling level, output level
  uint8_t attack_decay[2] = {0, 0};     // 60h
  uint8_t sustain_release[2] = {0, 0};  // 80h
  uint8_t wave[2] = {0, 0};             // E0h
  uint8_t feedback_connection = 0;      // C0h
};
// [0] is the modulator, [1] the carrier.

struct CmfTune {
  int version = 0;               // high byte major, low byte minor
  size_t instrument_offset = 0;  // into the file
  size_t music_offset = 0;       // into the file
  int ticks_per_quarter = 0;
  int ticks_per_second = 0;  // the driver's clock rate
  int basic_tempo = 0;
  uint8_t channel_in_use[16] = {};
  std::vector<CmfInstrument> instruments;  // those that lie inside the file
};

// Reads the header and the instrument block of a CMF file. False when the bytes are too short
// for a header or the music block lies outside them; instruments that would run past the end
// of the file are left out. The signature and the clock rate are the caller's checks.
bool ReadCmfTune(const uint8_t* file, size_t size, CmfTune& tune);

// --- The sequencer ---

// Receives the sequencer's writes to the chip's registers (00h..FFh).
class OplSink {
 public:
  virtual ~OplSink() = default;
  virtual void WriteRegister(int reg, int value) = 0;
};

// Plays the music block of a tune on nine FM voices (six and five percussion sounds in rhythm
// mode), one clock tick at a time.
class CmfSequencer {
 public:
  // Starts at the music block. `file` must outlive the sequencer's use of it.
  void Start(const uint8_t* file, size_t size, const CmfTune& tune, OplSink& chip);
  // Advances by `ticks` clock ticks, playing every event that falls due. Stops at the end of
  // the track, at the end of the bytes or at a malformed delta time.
  void Advance(int64_t ticks);
  bool playing() const { return playing_; }
  // Ticks until the next event is due (0 when stopped).
  int64_t ticks_to_next_event() const { return playing_ ? wait_ : 0; }
  // The driver's status byte: 0 when stopped, else non-zero (a marker controller of the tune
  // sets it to the marker's value).
  int status() const { return playing_ ? status_ : 0; }
  // Events handled so far (for tests and the fuzzer).
  int64_t events() const { return events_; }

 private:
  struct Voice {
    int channel = -1;  // MIDI channel of the note, -1 free
    int note = 0;
    bool on = false;
    int instrument = -1;  // loaded into the voice's operators
    uint64_t age = 0;     // order of the last key on or off
  };
  bool ReadDelta();
  bool ReadByte(uint8_t& value);
  void Event();
  void NoteOn(int channel, int note, int velocity);
  void NoteOff(int channel, int note);
  void Controller(int channel, int number, int value);
  void LoadInstrument(int voice, int instrument);
  void LoadPercussion(int sound, int instrument);
  void SetVoicePitch(int voice, int note, int channel, bool key_on);
  void SetRhythm(bool on);
  void AllNotesOff();
  int Percussion(int channel) const;  // percussion sound of a channel in rhythm mode, or -1

  const uint8_t* file_ = nullptr;
  size_t size_ = 0;
  size_t pos_ = 0;
  const CmfTune* tune_ = nullptr;
  OplSink* chip_ = nullptr;
  bool playing_ = false;
  int64_t wait_ = 0;
  int status_ = 0;
  int running_status_ = 0;
  int64_t events_ = 0;
  uint64_t clock_ = 0;
  Voice voices_[9];
  int program_[16] = {};
  int bend_[16] = {};  // -8192..8191
  int transpose_ = 0;  // 1/128 semitones
  bool rhythm_ = false;
  int bd_register_ = 0;  // BDh: depth bits, rhythm mode, percussion keys
};

// --- The chip and the driver, as one audio source ---

class FmMusic {
 public:
  explicit FmMusic(int rate_hz);
  ~FmMusic();
  FmMusic(const FmMusic&) = delete;
  FmMusic& operator=(const FmMusic&) = delete;

  // Stops what plays and starts the tune in `file` (kept by FmMusic while it plays), its clock
  // ticking once every `timer_divisor` periods of the 1193180 Hz timer input. False, with the
  // music stopped, when the file is not a playable tune or the divisor is not positive.
  bool Start(std::vector<uint8_t> file, int64_t timer_divisor);
  // Stops the tune and silences all nine voices; what was sounding fades out over kRampMs.
  void Stop();
  // While paused the tune stands still and nothing is heard; Resume goes on where it stood. The
  // music fades out over kRampMs at a pause and back in over kRampMs at a resume, so neither
  // clicks.
  void Pause();
  void Resume();
  static constexpr int kRampMs = 5;
  // 0 when no tune plays (also once a tune has ended by itself), non-zero while one plays.
  int Status() const;
  bool paused() const { return paused_; }
  // A tune, the tail of one or a fade still to be heard.
  bool Sounding() const { return (chip_active_ && !paused_) || fade_at_ < fade_.size(); }

  // ADDS `frames` stereo frames of music into `out` (interleaved left, right), saturating.
  void Render(int16_t* out, int frames);
  // Lets `frames` frames of music pass unheard: the tune, its tail and its fades move on exactly
  // as Render moves them, but the chip is not synthesised.
  void Advance(int frames);

 private:
  class Chip;
  // Render into `out`, or Advance when it is null.
  void Play(int16_t* out, int frames);
  void RenderChip(int16_t* out, int frames);
  // Renders the next kRampMs of the chip, fading to silence, for the following Renders to mix
  // in: the music ends smoothly while the chip is reset or stands still.
  void FadeOut();
  void MixFade(int16_t* out, int frames);

  int rate_hz_;
  std::unique_ptr<Chip> chip_;
  std::vector<uint8_t> file_;
  CmfTune tune_;
  CmfSequencer sequencer_;
  int64_t timer_divisor_ = 0;
  // Time into the current tick, in frames x 1193180; a tick is timer_divisor x rate_hz of it.
  int64_t tick_phase_ = 0;
  bool paused_ = false;
  // The chip is rendered only while it can sound: from Start until Stop, or until the last
  // notes of a tune that ended by itself have had kTailSeconds to fade.
  static constexpr int kTailSeconds = 3;
  bool chip_active_ = false;
  int64_t tail_frames_ = 0;
  std::vector<int16_t> scratch_;
  // Operator feedback and the half-wave forms give the chip's output an offset of its own; a
  // one-pole high-pass (kDcCutoffHz) keeps it out of the mix. Input and output of its last frame.
  double dc_pole_;
  double dc_in_ = 0.0;
  double dc_out_ = 0.0;
  int ramp_frames_;
  int ramp_in_ = 0;            // frames of the fade-in after a resume still to come
  std::vector<int16_t> fade_;  // mono frames of a fade-out still to be mixed, from fade_at_
  size_t fade_at_ = 0;
  bool heard_ = true;  // the last frames were rendered, not advanced past unheard
};

}  // namespace zz

#endif  // ZZ_PLATFORM_FM_H
