#include <benchmark/benchmark.h>

#include "platform/host/headless/headless_host.h"
#include "platform/machine.h"
#include "platform/screen.h"

namespace zz {
namespace {

// Colouring in the largest region there is: the whole picture area, white, from one click.
void BM_FloodFillPictureArea(benchmark::State& state) {
  HeadlessHost host;
  Machine m(host);
  host.Attach(m);
  SetGraphicsMode(m);
  FillBox(m, 0, 0, 99, 479, 7);
  DrawLine(m, 99, 0, 99, 479, 0);  // the panel's black edge stops the fill
  int colour = 1;
  for (auto _ : state) {
    state.PauseTiming();
    FillBox(m, 100, 0, 639, 479, 15);
    state.ResumeTiming();
    FloodFill(m, 370, 240, colour, 0);
    benchmark::DoNotOptimize(m.screen.pixels.data());
    colour = colour % 14 + 1;
  }
  state.SetItemsProcessed(state.iterations() * 540 * 480);
}
BENCHMARK(BM_FloodFillPictureArea)->Unit(benchmark::kMicrosecond);

// The same area, but crossed by a comb of lines that splits it into many spans per row.
void BM_FloodFillCombedArea(benchmark::State& state) {
  HeadlessHost host;
  Machine m(host);
  host.Attach(m);
  SetGraphicsMode(m);
  for (auto _ : state) {
    state.PauseTiming();
    FillBox(m, 100, 0, 639, 479, 15);
    for (int x = 104; x < 639; x += 4)
      DrawLine(m, x, (x / 4) % 2 ? 0 : 10, x, (x / 4) % 2 ? 469 : 479, 0);
    state.ResumeTiming();
    FloodFill(m, 101, 240, 3, 0);
    benchmark::DoNotOptimize(m.screen.pixels.data());
  }
}
BENCHMARK(BM_FloodFillCombedArea)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zz
