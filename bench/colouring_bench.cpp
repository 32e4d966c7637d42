// Colouring in: the flood fill of the largest region of each shipped picture, on the screen as
// the game composes it (tool panel, finished drawing, palette panel).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "files/container.h"
#include "files/pcx.h"
#include "platform/host/headless/headless_host.h"
#include "platform/machine.h"
#include "platform/screen.h"
#include "ui/widgets.h"

namespace zz {
namespace {

struct Composed {
  std::string stem;
  Screen screen;
  int seed_x = 0;  // a point of the largest region
  int seed_y = 0;
  int region_pixels = 0;
};

// The colouring screen of a finished image, and the seed of its largest region.
bool Compose(Machine& m, const std::filesystem::path& finished, Composed& out) {
  std::ifstream f(finished, std::ios::binary);
  const std::vector<uint8_t> packed((std::istreambuf_iterator<char>(f)),
                                    std::istreambuf_iterator<char>());
  MemoryInput in(packed);
  MemoryOutput pcx;
  if (DecompressContainer(in, pcx, 1 << 20) != kContainerOk) return false;
  SetGraphicsMode(m);
  DrawPanel(m, 0, 0, 99, 479);
  FillBox(m, 100, 0, 639, 479, 15);
  MemoryInput image(pcx.bytes);
  if (DrawPcx(m, image, 0, 13) != 0) return false;
  DrawPanel(m, 100, 368, 540, 114);
  const Screen composed = m.screen;
  // Every region above the palette is tried once: the largest is the one a child fills most.
  Screen probe = composed;
  for (int y = 2; y < 368; y += 3) {
    for (int x = 101; x < 640; x += 3) {
      if (probe.pixels[static_cast<size_t>(y * kScreenWidth + x)] == 0 ||
          probe.pixels[static_cast<size_t>(y * kScreenWidth + x)] == 4) {
        continue;
      }
      m.screen = probe;
      FloodFill(m, x, y, 4, 0);
      int changed = 0;
      for (size_t i = 0; i < probe.pixels.size(); ++i) {
        if (m.screen.pixels[i] != probe.pixels[i]) ++changed;
      }
      probe = m.screen;
      if (changed > out.region_pixels) {
        out.region_pixels = changed;
        out.seed_x = x;
        out.seed_y = y;
      }
    }
  }
  out.screen = composed;
  out.stem = finished.stem().string();
  return true;
}

void BM_FillLargestRegion(benchmark::State& state) {
  std::vector<std::filesystem::path> pictures;
  for (const auto& entry : std::filesystem::directory_iterator(ZZ_GAME_DATA_DIR)) {
    if (entry.path().extension() == ".2") pictures.push_back(entry.path());
  }
  std::sort(pictures.begin(), pictures.end());
  HeadlessHost host;
  Machine m(host);
  Composed best;
  for (const auto& p : pictures) {
    Composed c;
    if (Compose(m, p, c) && c.region_pixels > best.region_pixels) best = c;
  }
  if (best.region_pixels == 0) {
    state.SkipWithError("no finished picture in the data directory");
    return;
  }
  m.screen = best.screen;
  int colour = 1;
  for (auto _ : state) {
    // The region is every pixel but black, so filling it again in another colour covers it all.
    FloodFill(m, best.seed_x, best.seed_y, colour, 0);
    colour = colour == 1 ? 2 : 1;
    benchmark::DoNotOptimize(m.screen.pixels.data());
  }
  state.SetLabel(best.stem);
  state.counters["region_pixels"] = best.region_pixels;
}
BENCHMARK(BM_FillLargestRegion)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zz
