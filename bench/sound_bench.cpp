// The sound mixer's cost, and how soon a click reaches the device.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "app/game.h"
#include "platform/audio.h"
#include "platform/fm.h"
#include "platform/host/headless/headless_host.h"
#include "platform/machine.h"
#include "sound/sound.h"

namespace zz {
namespace {

// The device pulls the mix in buffers of this many frames.
constexpr int kDeviceFrames = 512;

// A tune holding a chord on three voices for about a minute.
std::vector<uint8_t> ChordTune() {
  std::vector<uint8_t> f(40, 0);
  f.reserve(128);
  const auto word = [&f](size_t at, int v) {
    f[at] = static_cast<uint8_t>(v & 0xff);
    f[at + 1] = static_cast<uint8_t>(v >> 8);
  };
  f[0] = 'C', f[1] = 'T', f[2] = 'M', f[3] = 'F';
  word(4, 0x0101);
  word(6, 40);
  word(8, 56);
  word(10, 48);
  word(12, 96);
  f[20] = f[21] = f[22] = 1;
  word(36, 1);
  word(38, 120);
  const uint8_t instrument[16] = {0x21, 0x21, 0x10, 0x00, 0xF0, 0xF0, 0x0A, 0x0A,
                                  0x00, 0x00, 0x00, 0,    0,    0,    0,    0};
  f.insert(f.end(), instrument, instrument + 16);
  const uint8_t
      music[] = {0x00, 0xC0, 0x00, 0x00, 0xC1, 0x00, 0x00, 0xC2, 0x00, 0x00, 0x90,
                 60,   100,  0x00, 0x91, 64,   100,  0x00, 0x92, 67,   100,  0xAD,
                 0x00, 0x80, 60,   0,    0x00, 0xFF, 0x2F, 0x00};  // delta 0xAD 0x00: 5760 ticks
  f.insert(f.end(), music, music + sizeof music);
  return f;
}

std::vector<uint8_t> Noise(size_t count) {
  std::vector<uint8_t> s(count);
  uint32_t x = 1;
  for (auto& v : s) {
    x = x * 1664525u + 1013904223u;
    v = static_cast<uint8_t>(x >> 24);
  }
  return s;
}

// One second of audio with the speaker, a bank sound and a WAV effect sounding, and with or
// without FM music, to see what the FM chip costs.
void MixOneSecond(benchmark::State& state, bool music) {
  HeadlessHost host;
  host.conditions.fm = music;
  Machine m(host);
  StartAudio(m);
  Audio& a = m.audio;
  if (music) {
    if (!a.fm) a.fm = std::make_unique<FmMusic>(a.rate_hz);
    a.fm->Start(ChordTune(), 1193180 / 96);
  }
  StartVoice(m, a.dsp, Noise(22222 * 20), 1, 22222, false);
  StartVoice(m, a.wav, Noise(22050 * 2 * 20), 2, 22050, false);
  std::vector<int16_t> buffer(kDeviceFrames * 2);
  for (auto _ : state) {
    a.speaker_tones.assign(32, SpeakerTone{1000, 1 << 20});
    a.dsp.position = 0;
    a.wav.position = 0;
    for (int done = 0; done < a.rate_hz; done += kDeviceFrames) {
      a.Render(buffer.data(), kDeviceFrames);
    }
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetItemsProcessed(state.iterations() * a.rate_hz);
  state.counters["audio_s_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
void BM_MixAllFourSources(benchmark::State& state) {
  MixOneSecond(state, true);
}
void BM_MixWithoutMusic(benchmark::State& state) {
  MixOneSecond(state, false);
}
BENCHMARK(BM_MixAllFourSources)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MixWithoutMusic)->Unit(benchmark::kMillisecond);

// PlayClick (bank sound or speaker) and the next device buffer: where in that buffer the click's
// first sample lands. The device asks for a buffer every 512 frames, so a click waits for the
// next request (0 to 11.6 ms at 44100 Hz) and then for the buffer before it to be played out.
void ClickToFirstSample(benchmark::State& state, bool card) {
  HeadlessHost host;
  Machine m(host);
  Game g(m);
  StartAudio(m);
  g.sound.soundCard = card ? -1 : 0;
  g.sound.bank[0] = BankSound{Noise(800), 8000, 0};
  std::vector<int16_t> buffer(kDeviceFrames * 2);
  int64_t first = -1;
  for (auto _ : state) {
    PlayClick(g.m, g.sound);
    m.audio.Render(buffer.data(), kDeviceFrames);
    first = -1;
    for (int i = 0; i < kDeviceFrames && first < 0; ++i) {
      if (buffer[2 * i] != 0) first = i;
    }
    state.PauseTiming();
    m.audio.speaker_tones.clear();
    m.audio.speaker_ends_us.clear();
    StopVoice(m, m.audio.dsp);
    state.ResumeTiming();
  }
  const double frame_ms = 1000.0 / m.audio.rate_hz;
  state.counters["first_sample_frame"] = static_cast<double>(first);
  state.counters["worst_delay_ms"] = (2 * kDeviceFrames + first) * frame_ms;
  state.counters["mean_delay_ms"] = (1.5 * kDeviceFrames + first) * frame_ms;
}
void BM_ClickToFirstSampleBank(benchmark::State& state) {
  ClickToFirstSample(state, true);
}
void BM_ClickToFirstSampleSpeaker(benchmark::State& state) {
  ClickToFirstSample(state, false);
}
BENCHMARK(BM_ClickToFirstSampleBank);
BENCHMARK(BM_ClickToFirstSampleSpeaker);

}  // namespace
}  // namespace zz
