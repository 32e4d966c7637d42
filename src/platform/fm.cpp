#include "platform/fm.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <adplug/emuopl.h>

#include "platform/audio.h"
#include "platform/bytes.h"

namespace zz {

namespace {

constexpr double kChipHz = 49716.0;  // the OPL2's own sample rate: 14.31818 MHz / 288
constexpr size_t kHeaderSize = 40;
constexpr int kStatusPlaying = 0xFF;
constexpr size_t kInstrumentSize = 16;
constexpr size_t kMaxInstruments = 128;  // program numbers go up to 127

// Register offsets of the modulator of each of the nine voices; the carrier is 3 higher.
constexpr int kOperator[9] = {0x00, 0x01, 0x02, 0x08, 0x09, 0x0A, 0x10, 0x11, 0x12};

// Rhythm mode: the five percussion sounds, on the last five of the sixteen channels.
enum Percussion { kBassDrum, kSnare, kTomTom, kCymbal, kHiHat };
constexpr int kFirstPercussionChannel = 11;
constexpr int kPercussionBit[5] = {0x10, 0x08, 0x04, 0x02, 0x01};
constexpr int kPercussionVoice[5] = {6, 7, 8, 8, 7};  // whose frequency the sound takes
// The single operator of each sound other than the bass drum, which uses both of voice 6.
constexpr int kPercussionOperator[5] = {0x10, 0x14, 0x12, 0x15, 0x11};

// The CMF controllers.
constexpr int kControllerDepth = 0x63;      // AM and vibrato depth: bit 1 AM, bit 0 vibrato
constexpr int kControllerMarker = 0x66;     // song marker, into the status byte
constexpr int kControllerRhythm = 0x67;     // 0 melody mode, else rhythm mode
constexpr int kControllerPitchUp = 0x68;    // transpose up, in 1/128 semitones
constexpr int kControllerPitchDown = 0x69;  // transpose down, in 1/128 semitones
constexpr int kControllerAllNotesOff = 0x7B;

// Corner of the high-pass that takes the chip's offset out: well below the lowest note.
constexpr double kDcCutoffHz = 10.0;
constexpr double kPi = 3.14159265358979323846;

int16_t AddSaturated(int16_t a, int b) {
  return static_cast<int16_t>(std::clamp(a + b, -32768, 32767));
}

}  // namespace

bool ReadCmfTune(const uint8_t* file, size_t size, CmfTune& tune) {
  tune = CmfTune{};
  if (file == nullptr || size < kHeaderSize) return false;
  tune.version = ReadWord(file + 4);
  tune.instrument_offset = static_cast<size_t>(ReadWord(file + 6));
  tune.music_offset = static_cast<size_t>(ReadWord(file + 8));
  tune.ticks_per_quarter = ReadWord(file + 10);
  tune.ticks_per_second = ReadWord(file + 12);
  std::copy(file + 20, file + 36, tune.channel_in_use);
  tune.basic_tempo = ReadWord(file + 38);
  if (tune.music_offset >= size) return false;
  // Only the instruments that lie wholly inside the file are taken.
  size_t count = std::min(static_cast<size_t>(ReadWord(file + 36)), kMaxInstruments);
  if (tune.instrument_offset >= size) {
    count = 0;
  } else {
    count = std::min(count, (size - tune.instrument_offset) / kInstrumentSize);
  }
  tune.instruments.resize(count);
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* p = file + tune.instrument_offset + i * kInstrumentSize;
    CmfInstrument& in = tune.instruments[i];
    for (int op = 0; op < 2; ++op) {
      in.characteristic[op] = p[0 + op];
      in.level[op] = p[2 + op];
      in.attack_decay[op] = p[4 + op];
      in.sustain_release[op] = p[6 + op];
      in.wave[op] = p[8 + op];
    }
    in.feedback_connection = p[10];
  }
  return true;
}

// --- Sequencer ---

void CmfSequencer::Start(const uint8_t* file, size_t size, const CmfTune& tune, OplSink& chip) {
  *this = CmfSequencer{};
  file_ = file;
  size_ = size;
  tune_ = &tune;
  chip_ = &chip;
  pos_ = tune.music_offset;
  status_ = kStatusPlaying;
  for (int c = 0; c < 16; ++c) {
    program_[c] = c < static_cast<int>(tune.instruments.size()) ? c : 0;
  }
  chip_->WriteRegister(0x01, 0x20);  // let the voices choose their wave forms
  chip_->WriteRegister(0x08, 0x00);
  chip_->WriteRegister(0xBD, 0x00);
  for (int v = 0; v < 9; ++v) chip_->WriteRegister(0xB0 + v, 0);
  playing_ = file_ != nullptr && pos_ < size_;
  if (playing_ && ReadDelta()) Advance(0);  // events at the very start sound at once
}

bool CmfSequencer::ReadByte(uint8_t& value) {
  if (pos_ >= size_) return false;
  value = file_[pos_++];
  return true;
}

// A delta time: at most four bytes of seven bits, the last with its top bit clear.
bool CmfSequencer::ReadDelta() {
  int64_t value = 0;
  for (int i = 0; i < 4; ++i) {
    uint8_t b = 0;
    if (!ReadByte(b)) break;
    value = (value << 7) | (b & 0x7F);
    if ((b & 0x80) == 0) {
      wait_ = value;
      return true;
    }
  }
  // The bytes ran out or the number never ended: the tune stops here.
  playing_ = false;
  AllNotesOff();
  return false;
}

void CmfSequencer::Advance(int64_t ticks) {
  while (playing_) {
    if (wait_ > ticks) {
      wait_ -= ticks;
      return;
    }
    ticks -= wait_;
    wait_ = 0;
    Event();
    if (!playing_) return;
    if (!ReadDelta()) return;
  }
}

void CmfSequencer::Event() {
  ++events_;
  const auto stop = [this] {
    playing_ = false;
    AllNotesOff();
  };
  uint8_t first = 0;
  if (!ReadByte(first)) return stop();
  int status = first;
  uint8_t data1 = 0;
  bool have_data1 = false;
  if (first < 0x80) {
    // Running status: the event repeats the last channel message's kind.
    if (running_status_ == 0) return;  // nothing to repeat: the byte is skipped
    status = running_status_;
    data1 = first;
    have_data1 = true;
  } else if (first < 0xF0) {
    running_status_ = first;
  }
  const int kind = status & 0xF0;
  const int channel = status & 0x0F;
  const auto data = [&](uint8_t& value) {
    if (have_data1) {
      value = data1;
      have_data1 = false;
      return true;
    }
    if (!ReadByte(value)) return false;
    value &= 0x7F;
    return true;
  };
  uint8_t a = 0;
  uint8_t b = 0;
  switch (kind) {
    case 0x80:
      if (!data(a) || !data(b)) return stop();
      NoteOff(channel, a);
      return;
    case 0x90:
      if (!data(a) || !data(b)) return stop();
      if (b == 0) {
        NoteOff(channel, a);
      } else {
        NoteOn(channel, a, b);
      }
      return;
    case 0xA0:  // key pressure: not used by the driver
      if (!data(a) || !data(b)) return stop();
      return;
    case 0xB0:
      if (!data(a) || !data(b)) return stop();
      Controller(channel, a, b);
      return;
    case 0xC0:
      if (!data(a)) return stop();
      // A program the file has no instrument for keeps the channel's instrument.
      if (a < tune_->instruments.size()) program_[channel] = a;
      return;
    case 0xD0:  // channel pressure: not used by the driver
      if (!data(a)) return stop();
      return;
    case 0xE0: {
      if (!data(a) || !data(b)) return stop();
      bend_[channel] = ((b << 7) | a) - 8192;
      for (int v = 0; v < 9; ++v) {
        if (voices_[v].on && voices_[v].channel == channel) {
          SetVoicePitch(v, voices_[v].note, channel, true);
        }
      }
      return;
    }
    default:
      break;
  }
  // System messages.
  if (status == 0xFF) {
    uint8_t type = 0;
    if (!ReadByte(type)) return stop();
    if (type == 0x2F) return stop();  // end of track
    const int64_t saved_wait = wait_;
    if (!ReadDelta()) return;  // the length, read like a delta time
    const int64_t length = wait_;
    wait_ = saved_wait;
    if (length > static_cast<int64_t>(size_ - pos_)) return stop();
    pos_ += static_cast<size_t>(length);
    return;
  }
  if (status == 0xF0 || status == 0xF7) {  // system exclusive: a length and its bytes
    const int64_t saved_wait = wait_;
    if (!ReadDelta()) return;
    const int64_t length = wait_;
    wait_ = saved_wait;
    if (length > static_cast<int64_t>(size_ - pos_)) return stop();
    pos_ += static_cast<size_t>(length);
    return;
  }
  int skip = status == 0xF2 ? 2 : status == 0xF3 ? 1 : 0;
  while (skip-- > 0) {
    if (!ReadByte(a)) return stop();
  }
}

int CmfSequencer::Percussion(int channel) const {
  if (!rhythm_ || channel < kFirstPercussionChannel) return -1;
  return channel - kFirstPercussionChannel;
}

void CmfSequencer::LoadInstrument(int voice, int instrument) {
  voices_[voice].instrument = instrument;
  if (instrument < 0 || instrument >= static_cast<int>(tune_->instruments.size())) return;
  const CmfInstrument& in = tune_->instruments[static_cast<size_t>(instrument)];
  for (int op = 0; op < 2; ++op) {
    const int o = kOperator[voice] + 3 * op;
    chip_->WriteRegister(0x20 + o, in.characteristic[op]);
    chip_->WriteRegister(0x40 + o, in.level[op]);
    chip_->WriteRegister(0x60 + o, in.attack_decay[op]);
    chip_->WriteRegister(0x80 + o, in.sustain_release[op]);
    chip_->WriteRegister(0xE0 + o, in.wave[op]);
  }
  chip_->WriteRegister(0xC0 + voice, in.feedback_connection);
}

// A percussion sound with a single operator takes the modulator half of its instrument.
void CmfSequencer::LoadPercussion(int sound, int instrument) {
  if (instrument < 0 || instrument >= static_cast<int>(tune_->instruments.size())) return;
  if (sound == kBassDrum) {
    LoadInstrument(6, instrument);
    return;
  }
  const CmfInstrument& in = tune_->instruments[static_cast<size_t>(instrument)];
  const int o = kPercussionOperator[sound];
  chip_->WriteRegister(0x20 + o, in.characteristic[0]);
  chip_->WriteRegister(0x40 + o, in.level[0]);
  chip_->WriteRegister(0x60 + o, in.attack_decay[0]);
  chip_->WriteRegister(0x80 + o, in.sustain_release[0]);
  chip_->WriteRegister(0xE0 + o, in.wave[0]);
}

void CmfSequencer::SetVoicePitch(int voice, int note, int channel, bool key_on) {
  const double semitones =
      note + transpose_ / 128.0 + (channel >= 0 ? bend_[channel] * 2.0 / 8192.0 : 0.0);
  const double hz = 440.0 * std::pow(2.0, (semitones - 69.0) / 12.0);
  int block = 0;
  double fnum = hz * 1048576.0 / kChipHz;
  while (fnum >= 1023.5 && block < 7) {
    fnum /= 2.0;
    ++block;
  }
  const int f = std::clamp(static_cast<int>(std::lround(fnum)), 0, 1023);
  chip_->WriteRegister(0xA0 + voice, f & 0xFF);
  chip_->WriteRegister(0xB0 + voice, (key_on ? 0x20 : 0) | (block << 2) | (f >> 8));
}

void CmfSequencer::NoteOn(int channel, int note, int /*velocity*/) {
  const int sound = Percussion(channel);
  if (sound >= 0) {
    LoadPercussion(sound, program_[channel]);
    SetVoicePitch(kPercussionVoice[sound], note, channel, false);
    // Retrigger: the key bit goes off, then on.
    bd_register_ &= ~kPercussionBit[sound];
    chip_->WriteRegister(0xBD, bd_register_);
    bd_register_ |= kPercussionBit[sound];
    chip_->WriteRegister(0xBD, bd_register_);
    return;
  }
  const int melodic = rhythm_ ? 6 : 9;
  const int instrument = program_[channel];
  int chosen = -1;
  // The same note again on its channel takes its own voice.
  for (int v = 0; v < melodic && chosen < 0; ++v) {
    if (voices_[v].on && voices_[v].channel == channel && voices_[v].note == note) chosen = v;
  }
  // Else the free voice silent longest, one that holds the instrument first; else the voice
  // sounding longest.
  const auto oldest = [&](auto&& fits) {
    int best = -1;
    for (int v = 0; v < melodic; ++v) {
      if (fits(voices_[v]) && (best < 0 || voices_[v].age < voices_[best].age)) best = v;
    }
    return best;
  };
  if (chosen < 0)
    chosen = oldest([&](const Voice& v) { return !v.on && v.instrument == instrument; });
  if (chosen < 0) chosen = oldest([](const Voice& v) { return !v.on; });
  if (chosen < 0) chosen = oldest([](const Voice&) { return true; });
  Voice& voice = voices_[chosen];
  if (voice.on) SetVoicePitch(chosen, voice.note, voice.channel, false);
  if (voice.instrument != instrument) LoadInstrument(chosen, instrument);
  voice.channel = channel;
  voice.note = note;
  voice.on = true;
  voice.age = ++clock_;
  SetVoicePitch(chosen, note, channel, true);
}

void CmfSequencer::NoteOff(int channel, int note) {
  const int sound = Percussion(channel);
  if (sound >= 0) {
    bd_register_ &= ~kPercussionBit[sound];
    chip_->WriteRegister(0xBD, bd_register_);
    return;
  }
  for (int v = 0; v < 9; ++v) {
    Voice& voice = voices_[v];
    if (voice.on && voice.channel == channel && voice.note == note) {
      voice.on = false;
      voice.age = ++clock_;
      SetVoicePitch(v, note, channel, false);  // the key bit off: the note fades by its release
    }
  }
}

void CmfSequencer::AllNotesOff() {
  if (chip_ == nullptr) return;
  for (int v = 0; v < 9; ++v) {
    Voice& voice = voices_[v];
    if (!voice.on) continue;
    voice.on = false;
    voice.age = ++clock_;
    SetVoicePitch(v, voice.note, voice.channel, false);
  }
  bd_register_ &= ~0x1F;
  chip_->WriteRegister(0xBD, bd_register_);
}

void CmfSequencer::SetRhythm(bool on) {
  if (on == rhythm_) return;
  // Voices 6 to 8 change hands between the melody and the percussion.
  for (int v = 6; v < 9; ++v) {
    Voice& voice = voices_[v];
    if (voice.on) SetVoicePitch(v, voice.note, voice.channel, false);
    voice = Voice{};
  }
  rhythm_ = on;
  bd_register_ = (bd_register_ & 0xC0) | (on ? 0x20 : 0);
  chip_->WriteRegister(0xBD, bd_register_);
}

void CmfSequencer::Controller(int channel, int number, int value) {
  switch (number) {
    case kControllerDepth:
      bd_register_ = (bd_register_ & 0x3F) | ((value & 2) ? 0x80 : 0) | ((value & 1) ? 0x40 : 0);
      chip_->WriteRegister(0xBD, bd_register_);
      break;
    case kControllerMarker:
      // A marker of 0 would read as the end of the tune while it still plays: it is not stored.
      if (value != 0) status_ = value;
      break;
    case kControllerRhythm:
      SetRhythm(value != 0);
      break;
    case kControllerPitchUp:
      transpose_ = value;
      break;
    case kControllerPitchDown:
      transpose_ = -value;
      break;
    case kControllerAllNotesOff:
      for (int v = 0; v < 9; ++v) {
        if (voices_[v].on && voices_[v].channel == channel) NoteOff(channel, voices_[v].note);
      }
      break;
    default:
      break;  // other controllers do nothing on this driver
  }
}

// --- The chip ---

// The YM3812 (OPL2) emulator of libadplug, 16-bit samples, the mono chip output on both sides.
// (The emulator's own stereo mode is a second chip on the right, which the music never uses.)
class FmMusic::Chip : public OplSink {
 public:
  explicit Chip(int rate_hz) : opl_(rate_hz, true, false) { Reset(); }
  void Reset() { opl_.init(); }
  void WriteRegister(int reg, int value) override { opl_.write(reg & 0xFF, value & 0xFF); }
  void Generate(int16_t* mono, int frames) { opl_.update(mono, frames); }

 private:
  CEmuopl opl_;
};

FmMusic::FmMusic(int rate_hz)
    : rate_hz_(std::max(1, rate_hz)),
      chip_(std::make_unique<Chip>(rate_hz_)),
      dc_pole_(std::exp(-2.0 * kPi * kDcCutoffHz / rate_hz_)),
      ramp_frames_(std::max(1, rate_hz_ * kRampMs / 1000)) {}

FmMusic::~FmMusic() = default;

bool FmMusic::Start(std::vector<uint8_t> file, int64_t timer_divisor) {
  Stop();
  if (timer_divisor <= 0) return false;
  file_ = std::move(file);
  if (!ReadCmfTune(file_.data(), file_.size(), tune_)) {
    file_.clear();
    return false;
  }
  timer_divisor_ = timer_divisor;
  tick_phase_ = 0;
  paused_ = false;
  chip_active_ = true;
  sequencer_.Start(file_.data(), file_.size(), tune_, *chip_);
  return true;
}

void FmMusic::Stop() {
  if (chip_active_ && !paused_) FadeOut();
  sequencer_ = CmfSequencer{};
  paused_ = false;
  // Every voice off, release tails included; only the short fade-out is still heard.
  chip_->Reset();
  chip_active_ = false;
  dc_in_ = dc_out_ = 0.0;
  ramp_in_ = 0;
}

void FmMusic::Pause() {
  if (chip_active_ && !paused_) FadeOut();
  paused_ = true;
}

void FmMusic::Resume() {
  if (chip_active_ && paused_) ramp_in_ = ramp_frames_;
  paused_ = false;
}

int FmMusic::Status() const {
  return sequencer_.status();
}

void FmMusic::Render(int16_t* out, int frames) {
  if (out == nullptr) return;
  heard_ = true;
  Play(out, frames);
}

void FmMusic::Advance(int frames) {
  heard_ = false;
  Play(nullptr, frames);
}

void FmMusic::Play(int16_t* out, int frames) {
  if (frames <= 0) return;
  MixFade(out, frames);
  if (paused_ || !chip_active_) return;
  const int64_t tick_length = timer_divisor_ * rate_hz_;
  while (frames > 0) {
    int chunk = frames;
    if (sequencer_.playing()) {
      // Render up to the next clock tick, then let the tick play its events.
      const int64_t to_tick = (tick_length - tick_phase_ + kTimerHz - 1) / kTimerHz;
      chunk = static_cast<int>(std::clamp<int64_t>(to_tick, 1, frames));
    } else if (tail_frames_ <= 0) {
      // The tune ended some time ago and its last notes have faded: the chip rests.
      chip_->Reset();
      chip_active_ = false;
      dc_in_ = dc_out_ = 0.0;
      return;
    } else {
      chunk = static_cast<int>(std::min<int64_t>(frames, tail_frames_));
      tail_frames_ -= chunk;
    }
    if (out != nullptr) {
      RenderChip(out, chunk);
      out += static_cast<ptrdiff_t>(chunk) * 2;
    } else {
      ramp_in_ = std::max(0, ramp_in_ - chunk);
    }
    frames -= chunk;
    if (sequencer_.playing()) {
      tick_phase_ += static_cast<int64_t>(chunk) * kTimerHz;
      while (tick_phase_ >= tick_length && sequencer_.playing()) {
        tick_phase_ -= tick_length;
        sequencer_.Advance(1);
      }
      if (!sequencer_.playing()) tail_frames_ = static_cast<int64_t>(rate_hz_) * kTailSeconds;
    }
  }
}

void FmMusic::RenderChip(int16_t* out, int frames) {
  scratch_.resize(static_cast<size_t>(frames));
  chip_->Generate(scratch_.data(), frames);
  for (size_t i = 0; i < scratch_.size(); ++i) {
    const double in = scratch_[i];
    dc_out_ = in - dc_in_ + dc_pole_ * dc_out_;
    dc_in_ = in;
    double level = dc_out_;
    if (ramp_in_ > 0) {
      level *= 1.0 - static_cast<double>(ramp_in_) / ramp_frames_;
      --ramp_in_;
    }
    const int sample = static_cast<int>(std::lround(level));
    out[2 * i] = AddSaturated(out[2 * i], sample);
    out[2 * i + 1] = AddSaturated(out[2 * i + 1], sample);
  }
}

void FmMusic::FadeOut() {
  // The fade starts from the level now heard, which is below full during a fade-in.
  const double from = 1.0 - static_cast<double>(ramp_in_) / ramp_frames_;
  ramp_in_ = 0;
  std::vector<int16_t> stereo(static_cast<size_t>(ramp_frames_) * 2, 0);
  // Unheard music fades just as long, in silence.
  if (heard_) RenderChip(stereo.data(), ramp_frames_);
  std::vector<int16_t> fade(static_cast<size_t>(ramp_frames_));
  for (int i = 0; i < ramp_frames_; ++i) {
    const double gain = from * (ramp_frames_ - 1 - i) / ramp_frames_;
    int sample = static_cast<int>(std::lround(stereo[2 * static_cast<size_t>(i)] * gain));
    // A fade-out not yet finished goes on under this one.
    const size_t old = fade_at_ + static_cast<size_t>(i);
    if (old < fade_.size()) sample += fade_[old];
    fade[static_cast<size_t>(i)] = static_cast<int16_t>(std::clamp(sample, -32768, 32767));
  }
  fade_ = std::move(fade);
  fade_at_ = 0;
}

void FmMusic::MixFade(int16_t* out, int frames) {
  if (fade_at_ >= fade_.size()) return;
  const size_t n = std::min(fade_.size() - fade_at_, static_cast<size_t>(frames));
  for (size_t i = 0; out != nullptr && i < n; ++i) {
    out[2 * i] = AddSaturated(out[2 * i], fade_[fade_at_ + i]);
    out[2 * i + 1] = AddSaturated(out[2 * i + 1], fade_[fade_at_ + i]);
  }
  fade_at_ += n;
  if (fade_at_ >= fade_.size()) {
    fade_.clear();
    fade_at_ = 0;
  }
}

}  // namespace zz
