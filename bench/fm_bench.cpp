#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "platform/fm.h"
#include "sound/cmf_write.h"

namespace zz {
namespace {

// One second of music at 44100 Hz with all nine voices sounding, rendered in the device's
// pieces of 512 frames. "realtime_fraction" is the time spent per second of music.
void BM_FmMusicOneSecondNineVoices(benchmark::State& state) {
  CmfWriter w;
  for (int v = 0; v < 9; ++v) w.At(0, {0x90, 48 + 3 * v, 100});
  w.End(96 * 3600);
  const std::vector<uint8_t> tune = w.Build();
  FmMusic fm(44100);
  fm.Start(tune, 1193180 / 96);
  std::vector<int16_t> out(512 * 2);
  for (auto _ : state) {
    for (int done = 0; done < 44100; done += 512) {
      const int frames = done + 512 <= 44100 ? 512 : 44100 - done;
      fm.Render(out.data(), frames);
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["realtime_fraction"] =
      benchmark::Counter(static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.SetItemsProcessed(state.iterations() * 44100);
}
BENCHMARK(BM_FmMusicOneSecondNineVoices)->Unit(benchmark::kMillisecond);

// Reading and playing through a long tune without the chip: the sequencer's own cost.
void BM_CmfSequencerWholeTune(benchmark::State& state) {
  CmfWriter w;
  for (int i = 0; i < 10000; ++i) w.At(1, {0x90, 40 + i % 40, 100}).At(1, {0x80, 40 + i % 40, 0});
  w.End(1);
  const std::vector<uint8_t> file = w.Build();
  struct NoChip : OplSink {
    void WriteRegister(int, int) override {}
  } chip;
  CmfTune tune;
  ReadCmfTune(file.data(), file.size(), tune);
  for (auto _ : state) {
    CmfSequencer sequencer;
    sequencer.Start(file.data(), file.size(), tune, chip);
    while (sequencer.playing()) sequencer.Advance(1);
    benchmark::DoNotOptimize(sequencer.events());
  }
  state.SetItemsProcessed(state.iterations() * 20001);
}
BENCHMARK(BM_CmfSequencerWholeTune)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zz
