#include <gtest/gtest.h>

#include <adplug/emuopl.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include "platform/fm.h"
#include "sound/cmf_write.h"

namespace zz {
namespace {

constexpr int kRate = 44100;
constexpr int64_t kDivisor96 = 1193180 / 96;  // the driver's clock at 96 ticks a second

// The chip's registers as the sequencer last wrote them.
struct RegisterFile : OplSink {
  std::array<int, 256> reg{};
  int writes = 0;
  void WriteRegister(int r, int v) override {
    reg.at(static_cast<size_t>(r)) = v;
    ++writes;
  }
  bool KeyOn(int voice) const { return (reg[0xB0 + voice] & 0x20) != 0; }
  int KeysOn() const {
    int n = 0;
    for (int v = 0; v < 9; ++v) n += KeyOn(v) ? 1 : 0;
    return n;
  }
  int Pitch(int voice) const { return ((reg[0xB0 + voice] & 0x1F) << 8) | reg[0xA0 + voice]; }
};

// A sequencer playing one written tune into a register file.
struct Playing {
  explicit Playing(const CmfWriter& writer) : file(writer.Build()) {
    EXPECT_TRUE(ReadCmfTune(file.data(), file.size(), tune));
    sequencer.Start(file.data(), file.size(), tune, chip);
  }
  std::vector<uint8_t> file;
  CmfTune tune;
  RegisterFile chip;
  CmfSequencer sequencer;
};

TEST(CmfReader, ReadsTheHeaderAndInstruments) {
  CmfWriter w;
  w.ticks_per_second = 560;
  w.ticks_per_quarter = 120;
  w.instruments.push_back({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0, 0, 0, 0, 0});
  w.End(0);
  const std::vector<uint8_t> f = w.Build();
  CmfTune tune;
  ASSERT_TRUE(ReadCmfTune(f.data(), f.size(), tune));
  EXPECT_EQ(tune.ticks_per_second, 560);
  EXPECT_EQ(tune.ticks_per_quarter, 120);
  EXPECT_EQ(tune.music_offset, 72u);
  ASSERT_EQ(tune.instruments.size(), 2u);
  const CmfInstrument& in = tune.instruments[1];
  EXPECT_EQ(in.characteristic[0], 1);
  EXPECT_EQ(in.characteristic[1], 2);
  EXPECT_EQ(in.level[1], 4);
  EXPECT_EQ(in.attack_decay[0], 5);
  EXPECT_EQ(in.sustain_release[1], 8);
  EXPECT_EQ(in.wave[0], 9);
  EXPECT_EQ(in.wave[1], 10);
  EXPECT_EQ(in.feedback_connection, 11);
}

TEST(CmfReader, RefusesHeadersPointingOutsideTheFileAndCutsInstruments) {
  CmfWriter w;
  w.End(0);
  std::vector<uint8_t> f = w.Build();
  CmfTune tune;
  EXPECT_FALSE(ReadCmfTune(f.data(), 39, tune));  // shorter than a header
  EXPECT_FALSE(ReadCmfTune(nullptr, 0, tune));

  std::vector<uint8_t> music_outside = f;
  music_outside[8] = static_cast<uint8_t>(f.size());  // music block starts at the very end
  music_outside[9] = 0;
  EXPECT_FALSE(ReadCmfTune(music_outside.data(), music_outside.size(), tune));

  // 300 instruments announced, one and a bit in the file: only the whole one is taken.
  std::vector<uint8_t> many = f;
  many[36] = 300 & 0xFF;
  many[37] = 300 >> 8;
  ASSERT_TRUE(ReadCmfTune(many.data(), many.size(), tune));
  EXPECT_EQ(tune.instruments.size(), 1u);

  std::vector<uint8_t> instruments_outside = f;
  instruments_outside[6] = 0xFF;
  instruments_outside[7] = 0xFF;
  ASSERT_TRUE(ReadCmfTune(instruments_outside.data(), instruments_outside.size(), tune));
  EXPECT_TRUE(tune.instruments.empty());
}

TEST(CmfSequencer, PlaysEventsAtTheirDeltaTimes) {
  CmfWriter w;
  w.At(0, {0x90, 60, 100}).At(10, {0x80, 60, 0}).At(200, {0x90, 62, 100}).End(5);
  Playing p(w);
  EXPECT_TRUE(p.chip.KeyOn(0));  // at the very start
  p.sequencer.Advance(9);
  EXPECT_TRUE(p.chip.KeyOn(0));
  p.sequencer.Advance(1);
  EXPECT_FALSE(p.chip.KeyOn(0));
  EXPECT_EQ(p.sequencer.ticks_to_next_event(), 200);
  p.sequencer.Advance(199);
  EXPECT_EQ(p.chip.KeysOn(), 0);
  p.sequencer.Advance(1);
  EXPECT_EQ(p.chip.KeysOn(), 1);
  EXPECT_NE(p.sequencer.status(), 0);
  p.sequencer.Advance(4);
  EXPECT_TRUE(p.sequencer.playing());
  p.sequencer.Advance(1);
  EXPECT_FALSE(p.sequencer.playing());
  EXPECT_EQ(p.sequencer.status(), 0);
  EXPECT_EQ(p.chip.KeysOn(), 0);  // the end of the track releases what still sounds
}

TEST(CmfSequencer, DeltaTimesOfSeveralBytes) {
  CmfWriter w;
  w.At(0x4000, {0x90, 60, 100}).End(1);  // three bytes: 81 80 00
  Playing p(w);
  p.sequencer.Advance(0x3FFF);
  EXPECT_FALSE(p.chip.KeyOn(0));
  p.sequencer.Advance(1);
  EXPECT_TRUE(p.chip.KeyOn(0));
}

TEST(CmfSequencer, NoteOffReleasesOnlyItsOwnNote) {
  // Note off by 8n and by 9n with velocity 0, each for one of three held notes.
  CmfWriter w;
  w.At(0, {0x90, 60, 100}).At(0, {0x90, 64, 100}).At(0, {0x91, 60, 100});
  w.At(1, {0x80, 64, 64}).At(1, {0x91, 60, 0}).End(10);
  Playing p(w);
  EXPECT_EQ(p.chip.KeysOn(), 3);
  p.sequencer.Advance(1);
  EXPECT_EQ(p.chip.KeysOn(), 2);
  EXPECT_TRUE(p.chip.KeyOn(0));  // channel 1's note 60 still sounds
  EXPECT_FALSE(p.chip.KeyOn(1));
  p.sequencer.Advance(1);
  EXPECT_EQ(p.chip.KeysOn(), 1);
  EXPECT_TRUE(p.chip.KeyOn(0));
}

TEST(CmfSequencer, RunningStatusRepeatsTheLastChannelMessage) {
  // One note-on status byte, then two more notes and a note off in running status.
  CmfWriter w;
  w.At(0, {0x90, 60, 100}).At(0, {64, 100}).At(0, {67, 100}).At(1, {64, 0}).End(10);
  Playing p(w);
  EXPECT_EQ(p.chip.KeysOn(), 3);
  p.sequencer.Advance(1);
  EXPECT_EQ(p.chip.KeysOn(), 2);
  EXPECT_FALSE(p.chip.KeyOn(1));
  EXPECT_TRUE(p.sequencer.playing());
}

TEST(CmfSequencer, HigherNotesGetHigherPitches) {
  CmfWriter w;
  w.At(0, {0x90, 57, 100}).At(0, {0x90, 69, 100}).At(0, {0x90, 70, 100}).End(10);
  Playing p(w);
  // A4 (440 Hz) is block 4, F-number 580 (440 x 2^16 / 49716); A3 is the same F-number an
  // octave (one block) lower.
  EXPECT_EQ(p.chip.Pitch(1), (4 << 10) | 580);
  EXPECT_EQ(p.chip.Pitch(0), (3 << 10) | 580);
  EXPECT_GT(p.chip.Pitch(2), p.chip.Pitch(1));
}

TEST(CmfSequencer, TheHighestNotesTakeTheTopBlock) {
  // C8 (4186 Hz) needs block 7, F-number 690; G9, the highest note, stays at the top of block 7.
  for (const auto& [note, pitch] :
       {std::pair<int, int>{108, (7 << 10) | 690}, std::pair<int, int>{127, (7 << 10) | 1023}}) {
    CmfWriter w;
    w.At(0, {0x90, static_cast<uint8_t>(note), 100}).End(10);
    Playing p(w);
    EXPECT_EQ(p.chip.Pitch(0), pitch) << "note " << note;
  }
}

TEST(CmfSequencer, EachPercussionSoundKeysItsBitAndTunesItsVoice) {
  // In rhythm mode channels 12 to 16 (11 to 15 from 0) play the bass drum, snare, tom-tom,
  // cymbal and hi-hat; the snare and hi-hat take voice 7's pitch, the tom-tom and cymbal
  // voice 8's.
  struct Case {
    uint8_t channel;
    int bit;
    int voice;
  };
  const Case cases[] = {{11, 0x10, 6}, {12, 0x08, 7}, {13, 0x04, 8}, {14, 0x02, 8}, {15, 0x01, 7}};
  for (const Case& c : cases) {
    CmfWriter w;
    w.At(0, {0xB0, 0x67, 1}).At(0, {static_cast<uint8_t>(0x90 | c.channel), 69, 100}).End(10);
    Playing p(w);
    EXPECT_EQ(p.chip.reg[0xBD] & 0x1F, c.bit) << "channel " << int{c.channel};
    for (int v = 6; v < 9; ++v) {
      EXPECT_EQ(p.chip.Pitch(v), v == c.voice ? (4 << 10) | 580 : 0)
          << "channel " << int{c.channel} << " voice " << v;
    }
  }
}

TEST(CmfSequencer, LoadsTheChannelsInstrumentIntoTheVoice) {
  CmfWriter w;
  w.instruments.push_back({0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 1, 2, 0x0E});
  w.At(0, {0xC2, 1}).At(0, {0x92, 60, 100}).At(0, {0xC3, 99}).At(0, {0x93, 62, 100}).End(1);
  Playing p(w);
  EXPECT_EQ(p.chip.reg[0x20], 0x31);  // voice 0 modulator
  EXPECT_EQ(p.chip.reg[0x23], 0x32);  // voice 0 carrier
  EXPECT_EQ(p.chip.reg[0x43], 0x34);
  EXPECT_EQ(p.chip.reg[0x83], 0x38);
  EXPECT_EQ(p.chip.reg[0xE3], 2);
  EXPECT_EQ(p.chip.reg[0xC0], 0x0E);
  // A program the file has no instrument for keeps the channel's own (instrument 0 here).
  EXPECT_EQ(p.chip.reg[0x21], 0x21);
}

TEST(CmfSequencer, Controllers) {
  CmfWriter w;
  w.At(0, {0xB0, 0x66, 7})      // marker
      .At(0, {0xB0, 0x63, 3})   // AM and vibrato depth
      .At(0, {0xB0, 0x68, 64})  // transpose up half a semitone
      .At(0, {0x90, 69, 100})
      .At(1, {0xB0, 0x67, 1})  // rhythm mode
      .At(0, {0xCB, 0})
      .At(0, {0x9B, 36, 100})  // bass drum on channel 12
      .At(0, {0x90, 72, 100})  // a melody note: only voices 0 to 5 now
      .At(1, {0x8B, 36, 0})
      .End(5);
  Playing p(w);
  EXPECT_EQ(p.sequencer.status(), 7);
  EXPECT_EQ(p.chip.reg[0xBD] & 0xC0, 0xC0);
  EXPECT_GT(p.chip.Pitch(0) & 0x3FF, 580);  // A4 raised half a semitone
  EXPECT_LT(p.chip.Pitch(0) & 0x3FF, 640);
  p.sequencer.Advance(1);
  EXPECT_EQ(p.chip.reg[0xBD] & 0x3F, 0x30);  // rhythm mode with the bass drum sounding
  for (int v = 6; v < 9; ++v) EXPECT_FALSE(p.chip.KeyOn(v));
  p.sequencer.Advance(1);
  EXPECT_EQ(p.chip.reg[0xBD] & 0x3F, 0x20);
}

TEST(CmfSequencer, BrokenMusicPlaysAsFarAsItGoes) {
  struct Case {
    const char* what;
    std::vector<uint8_t> tail;  // after a first held note
  };
  const std::vector<Case> cases = {
      {"no end of track", {0x05, 0x90, 62, 100}},
      {"delta time longer than four bytes", {0x81, 0x81, 0x81, 0x81, 0x01, 0x90, 62, 100}},
      {"delta time running off the end", {0x81, 0x81}},
      {"event cut short", {0x00, 0x90, 62}},
      {"meta event longer than the file", {0x00, 0xFF, 0x01, 0x7F, 1, 2}},
      {"system exclusive longer than the file", {0x00, 0xF0, 0x40, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CmfWriter w;
    w.At(0, {0x90, 60, 100});
    w.music.insert(w.music.end(), c.tail.begin(), c.tail.end());
    Playing p(w);
    for (int i = 0; i < 1000 && p.sequencer.playing(); ++i) p.sequencer.Advance(100000);
    EXPECT_FALSE(p.sequencer.playing());
    EXPECT_EQ(p.sequencer.status(), 0);
    EXPECT_EQ(p.chip.KeysOn(), 0);
  }
}

TEST(CmfSequencer, SkipsMetaAndSystemEventsItDoesNotUse) {
  CmfWriter w;
  w.At(0, {0xFF, 0x51, 0x03, 1, 2, 3})  // tempo
      .At(0, {0xF0, 0x02, 0x11, 0xF7})  // system exclusive
      .At(0, {0xE0, 0x00, 0x40})        // pitch bend centre
      .At(0, {0xA0, 60, 10})
      .At(0, {0xD0, 10})
      .At(0, {0x90, 60, 100})
      .End(1);
  Playing p(w);
  EXPECT_TRUE(p.chip.KeyOn(0));
  EXPECT_EQ(p.chip.Pitch(0), (3 << 10) | 690);  // middle C, 261.6 Hz
  EXPECT_EQ(p.sequencer.events(), 6);
}

// --- Rendered music ---

double Energy(const std::vector<int16_t>& samples, double from_s, double to_s) {
  const size_t from = static_cast<size_t>(from_s * kRate) * 2;
  const size_t to = static_cast<size_t>(to_s * kRate) * 2;
  double sum = 0.0;
  for (size_t i = from; i < to && i < samples.size(); ++i) sum += double(samples[i]) * samples[i];
  return sum / static_cast<double>(to - from);
}

std::vector<int> LeftChannelOf(const std::vector<int16_t>& stereo) {
  std::vector<int> left;
  for (size_t i = 0; i < stereo.size(); i += 2) left.push_back(stereo[i]);
  return left;
}

std::vector<int16_t> Render(FmMusic& fm, double seconds) {
  std::vector<int16_t> out(static_cast<size_t>(seconds * kRate) * 2, 0);
  // In uneven pieces, as an audio device asks.
  size_t done = 0;
  int piece = 1;
  while (done < out.size() / 2) {
    const int frames = static_cast<int>(std::min<size_t>(piece, out.size() / 2 - done));
    fm.Render(out.data() + done * 2, frames);
    done += static_cast<size_t>(frames);
    piece = piece * 3 % 2000 + 1;
  }
  return out;
}

// One note from the start, released at half a second (96 ticks a second) unless held.
std::vector<uint8_t> OneNote(bool released) {
  CmfWriter w;
  w.At(0, {0x90, 69, 127});
  if (released)
    w.At(48, {0x80, 69, 0}).End(144);
  else
    w.End(192);
  return w.Build();
}

TEST(FmMusic, NoteSoundsAndFadesAfterItsNoteOff) {
  FmMusic released(kRate);
  ASSERT_TRUE(released.Start(OneNote(true), kDivisor96));
  const std::vector<int16_t> a = Render(released, 1.5);
  FmMusic held(kRate);
  ASSERT_TRUE(held.Start(OneNote(false), kDivisor96));
  const std::vector<int16_t> b = Render(held, 1.5);

  EXPECT_GT(Energy(a, 0.3, 0.5), 1e5);  // loud enough to hear
  EXPECT_LT(Energy(a, 1.0, 1.2), Energy(a, 0.3, 0.5) / 1000);
  EXPECT_GT(Energy(b, 1.0, 1.2), Energy(b, 0.3, 0.5) / 2);
}

// Upward zero crossings of the left channel per second.
double FrequencyHz(const std::vector<int16_t>& samples, double from_s, double to_s) {
  int crossings = 0;
  for (size_t f = static_cast<size_t>(from_s * kRate) + 1; f < static_cast<size_t>(to_s * kRate);
       ++f) {
    if (samples[2 * (f - 1)] < 0 && samples[2 * f] >= 0) ++crossings;
  }
  return crossings / (to_s - from_s);
}

TEST(FmMusic, NotesSoundAtTheirPitch) {
  struct Case {
    int note;
    double hz;
  };
  for (const Case c : {Case{69, 440.0}, Case{57, 220.0}, Case{60, 261.63}, Case{81, 880.0}}) {
    SCOPED_TRACE(c.note);
    CmfWriter w;
    // The carrier alone, a sine: the modulator is silenced.
    w.instruments[0] = {0x21, 0x21, 0x3F, 0x00, 0xF0, 0xF0, 0x0A, 0x0A, 0, 0, 0x00};
    w.At(0, {0x90, c.note, 127}).End(96);
    FmMusic fm(kRate);
    ASSERT_TRUE(fm.Start(w.Build(), kDivisor96));
    EXPECT_NEAR(FrequencyHz(Render(fm, 0.6), 0.1, 0.6), c.hz, c.hz * 0.01 + 2.0);
  }
}

TEST(FmMusic, StatusFallsToZeroWhenTheTuneEndsInRenderedTime) {
  CmfWriter w;
  w.ticks_per_second = 100;
  w.At(0, {0x90, 60, 100}).End(50);  // half a second
  FmMusic fm(kRate);
  ASSERT_TRUE(fm.Start(w.Build(), 1193180 / 100));
  EXPECT_NE(fm.Status(), 0);
  Render(fm, 0.49);
  EXPECT_NE(fm.Status(), 0);
  Render(fm, 0.02);
  EXPECT_EQ(fm.Status(), 0);
}

// The fade at a pause, a resume or a stop, with a frame to spare.
constexpr double kRampSeconds = FmMusic::kRampMs / 1000.0 + 1.0 / kRate;

TEST(FmMusic, SilentWhilePausedAndGoesOnWhereItStood) {
  CmfWriter w;
  w.At(0, {0x90, 60, 100}).End(96);  // one second
  FmMusic fm(kRate);
  ASSERT_TRUE(fm.Start(w.Build(), kDivisor96));
  Render(fm, 0.6);
  fm.Pause();
  const std::vector<int16_t> paused = Render(fm, 2.0);
  EXPECT_GT(Energy(paused, 0.0, kRampSeconds), 0.0);  // fading out
  EXPECT_EQ(Energy(paused, kRampSeconds, 2.0), 0.0);
  EXPECT_NE(fm.Status(), 0);  // the tune stood still
  fm.Resume();
  const std::vector<int16_t> resumed = Render(fm, 0.3);
  EXPECT_GT(Energy(resumed, 0.0, 0.3), 1e5);
  EXPECT_NE(fm.Status(), 0);
  Render(fm, 0.2);
  EXPECT_EQ(fm.Status(), 0);
}

TEST(FmMusic, StopSilencesWithinTheFade) {
  FmMusic fm(kRate);
  ASSERT_TRUE(fm.Start(OneNote(false), kDivisor96));
  Render(fm, 0.3);
  fm.Stop();
  EXPECT_EQ(fm.Status(), 0);
  const std::vector<int16_t> after = Render(fm, 0.2);
  EXPECT_EQ(Energy(after, kRampSeconds, 0.2), 0.0);
  // A new tune starts at once, over the old one's fade.
  ASSERT_TRUE(fm.Start(OneNote(false), kDivisor96));
  fm.Stop();
  fm.Stop();  // a second stop has nothing left to fade
  EXPECT_EQ(Energy(Render(fm, 0.1), kRampSeconds, 0.1), 0.0);
}

// The chip's own output for a tune, left channel, timed as FmMusic times it: what the music
// sounded like before it reached the mix.
std::vector<int> ChipAlone(const std::vector<uint8_t>& file, int64_t divisor, double seconds) {
  struct Emulator : OplSink {
    Emulator() : opl(kRate, true, false) { opl.init(); }
    void WriteRegister(int reg, int value) override { opl.write(reg & 0xFF, value & 0xFF); }
    CEmuopl opl;
  } chip;
  CmfTune tune;
  EXPECT_TRUE(ReadCmfTune(file.data(), file.size(), tune));
  CmfSequencer sequencer;
  sequencer.Start(file.data(), file.size(), tune, chip);
  std::vector<int16_t> out(static_cast<size_t>(seconds * kRate), 0);
  const int64_t tick_length = divisor * kRate;
  int64_t phase = 0;
  for (size_t done = 0; done < out.size();) {
    const int64_t to_tick = (tick_length - phase + 1193179) / 1193180;
    const auto chunk = static_cast<size_t>(std::clamp<int64_t>(
        sequencer.playing() ? to_tick : INT64_MAX, 1, static_cast<int64_t>(out.size() - done)));
    chip.opl.update(out.data() + done, static_cast<int>(chunk));
    done += chunk;
    phase += static_cast<int64_t>(chunk) * 1193180;
    while (phase >= tick_length && sequencer.playing()) {
      phase -= tick_length;
      sequencer.Advance(1);
    }
  }
  return std::vector<int>(out.begin(), out.end());
}

struct Level {
  double mean = 0.0;
  double rms = 0.0;
};
Level LevelOf(const std::vector<int>& s, size_t from, size_t to) {
  Level l;
  for (size_t i = from; i < to; ++i) {
    l.mean += s[i];
    l.rms += double(s[i]) * s[i];
  }
  l.mean /= static_cast<double>(to - from);
  l.rms = std::sqrt(l.rms / static_cast<double>(to - from));
  return l;
}

// A bass line and a flute over it, both with the operator feedback that skews their wave
// forms: the chip's output sits off zero while they sound.
std::vector<uint8_t> SkewedTune(double seconds) {
  CmfWriter w;
  w.ticks_per_second = 96;
  w.instruments = {{0x01, 0x01, 0x1C, 0x00, 0xF5, 0xF4, 0x88, 0xA6, 0x00, 0x00, 0x0A},
                   {0x61, 0x61, 0x2C, 0x00, 0x86, 0x65, 0x17, 0x17, 0x00, 0x00, 0x04}};
  w.channel_in_use = {1, 1};
  const int bass[4] = {41, 48, 46, 43};
  const int flute[4] = {77, 79, 81, 77};
  const int bars = static_cast<int>(seconds * 2);  // half a second each
  w.At(0, {0xC1, 1});
  for (int b = 0; b < bars; ++b) {
    w.At(0, {0x90, bass[b % 4], 127}).At(0, {0x91, flute[b % 4], 127});
    w.At(40, {0x80, bass[b % 4], 0}).At(0, {0x81, flute[b % 4], 0});
    w.Delta(8);
    w.Bytes({0xB0, 0x10, 0});  // a controller the driver ignores, to close the bar
  }
  w.End(96);
  return w.Build();
}

TEST(FmMusic, TheChipsOffsetIsKeptOutAndTheLevelKept) {
  const std::vector<uint8_t> tune = SkewedTune(20.0);
  FmMusic fm(kRate);
  ASSERT_TRUE(fm.Start(tune, kDivisor96));
  const std::vector<int> heard = LeftChannelOf(Render(fm, 20.0));
  const std::vector<int> chip = ChipAlone(tune, kDivisor96, 20.0);
  // From the first bar's end on, over 19 seconds of music.
  const size_t from = kRate / 2;
  const Level before = LevelOf(chip, from, chip.size());
  const Level after = LevelOf(heard, from, heard.size());
  ASSERT_GT(std::abs(before.mean), 0.003 * 32768);  // the offset is there to be removed
  EXPECT_LT(std::abs(after.mean), 0.0002 * 32768);
  // What remains is the music itself: the level without its offset, within 1 %.
  const double music = std::sqrt(before.rms * before.rms - before.mean * before.mean);
  EXPECT_NEAR(after.rms, music, music * 0.01);
}

// Largest change from one frame to the next within [from, to).
int LargestStep(const std::vector<int>& s, size_t from, size_t to) {
  int step = 0;
  for (size_t i = std::max<size_t>(from, 1); i < to && i < s.size(); ++i)
    step = std::max(step, std::abs(s[i] - s[i - 1]));
  return step;
}

TEST(FmMusic, PauseResumeAndStopDoNotClick) {
  // At several moments of a note, so that some fall far from its zero crossings: around each
  // change the output moves no faster than the music itself does.
  const std::vector<uint8_t> tune = SkewedTune(3.0);
  for (double at : {0.2013, 0.2871, 0.3517, 0.4129, 0.6733}) {
    SCOPED_TRACE(at);
    FmMusic fm(kRate);
    ASSERT_TRUE(fm.Start(tune, kDivisor96));
    std::vector<int16_t> out = Render(fm, at);
    const size_t paused_at = out.size() / 2;
    fm.Pause();
    for (int16_t s : Render(fm, 0.02)) out.push_back(s);
    const size_t resumed_at = out.size() / 2;
    fm.Resume();
    for (int16_t s : Render(fm, 0.05)) out.push_back(s);
    const size_t stopped_at = out.size() / 2;
    fm.Stop();
    for (int16_t s : Render(fm, 0.02)) out.push_back(s);
    const std::vector<int> heard = LeftChannelOf(out);

    const int music = LargestStep(heard, paused_at - kRate / 10, paused_at);
    ASSERT_GT(music, 100);
    const size_t ramp = kRate * FmMusic::kRampMs / 1000 + 1;
    EXPECT_LE(LargestStep(heard, paused_at - 1, paused_at + ramp + 1), music) << "pause";
    EXPECT_EQ(LargestStep(heard, paused_at + ramp, resumed_at), 0);  // silent while paused
    EXPECT_LE(LargestStep(heard, resumed_at - 1, resumed_at + ramp + 1), music) << "resume";
    EXPECT_LE(LargestStep(heard, stopped_at - 1, stopped_at + ramp + 1), music) << "stop";
    EXPECT_EQ(LargestStep(heard, stopped_at + ramp, heard.size()), 0);
    EXPECT_EQ(heard.back(), 0);
  }
}

TEST(FmMusic, RenderAddsIntoTheMix) {
  FmMusic fm(kRate);
  ASSERT_TRUE(fm.Start(OneNote(false), kDivisor96));
  std::vector<int16_t> alone(8820, 0);
  fm.Render(alone.data(), 4410);
  FmMusic again(kRate);
  ASSERT_TRUE(again.Start(OneNote(false), kDivisor96));
  std::vector<int16_t> mixed(8820, 1000);
  again.Render(mixed.data(), 4410);
  for (size_t i = 0; i < alone.size(); ++i) ASSERT_EQ(mixed[i], alone[i] + 1000) << i;
  EXPECT_GT(Energy(alone, 0.0, 0.1), 1e5);
}

TEST(FmMusic, HeardTheSameOnBothSides) {
  FmMusic fm(kRate);
  ASSERT_TRUE(fm.Start(OneNote(false), kDivisor96));
  std::vector<int16_t> out(8820, 0);
  fm.Render(out.data(), 4410);
  EXPECT_GT(Energy(out, 0.0, 0.1), 1e5);
  for (size_t i = 0; i < out.size(); i += 2) ASSERT_EQ(out[i], out[i + 1]) << i / 2;
}

TEST(FmMusic, RefusesWhatCannotPlay) {
  FmMusic fm(kRate);
  EXPECT_FALSE(fm.Start({}, kDivisor96));
  EXPECT_FALSE(fm.Start(OneNote(true), 0));
  std::vector<uint8_t> cut = OneNote(true);
  cut.resize(30);
  EXPECT_FALSE(fm.Start(cut, kDivisor96));
  EXPECT_EQ(fm.Status(), 0);
  EXPECT_EQ(Energy(Render(fm, 0.1), 0.0, 0.1), 0.0);
}

}  // namespace
}  // namespace zz
