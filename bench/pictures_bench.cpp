// Unpacking a picture container against a plain copy of the same bytes, packing, and drawing a
// full 536 x 480 picture.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "files/container.h"
#include "files/pack.h"
#include "files/pcx.h"
#include "platform/host/headless/headless_host.h"
#include "platform/machine.h"
#include "platform/screen.h"

namespace zz {
namespace {

// A 536 x 480 picture of outlines and filled shapes, as a PCX file.
std::vector<uint8_t> PicturePcx() {
  std::vector<uint8_t> px(536 * 480, 15);
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 536; ++x) {
      const int dx = x - 268, dy = y - 240;
      const int r2 = dx * dx + dy * dy;
      uint8_t& p = px[static_cast<size_t>(y * 536 + x)];
      // The bounds are squared radii, which avoids a square root: 22500 < r2 < 23409 leaves a ring
      // about three pixels wide around the centre (268, 240).
      if (r2 > 150 * 150 && r2 < 153 * 153) p = 0;
      // The disc spans x 209 to 327, so x / 24 runs from 8 to 13 and the stripes take colours 9 to
      // 14, distinct from both the black lines and the background 15.
      if (r2 < 60 * 60) p = static_cast<uint8_t>(1 + (x / 24) % 14);
      // The grid comes last so that its black lines also cut the ring and the disc, breaking up
      // their runs of equal pixels.
      if (y % 60 == 0 || x % 67 == 0) p = 0;
    }
  }
  return EncodePcx(536, 480, px, {});
}

void BM_UnpackPicture(benchmark::State& state) {
  const std::vector<uint8_t> pcx = PicturePcx();
  const std::vector<uint8_t> packed = PackContainer(pcx);
  for (auto _ : state) {
    MemoryInput in(packed);
    MemoryOutput out;
    // Room for the whole result up front keeps regrowth of the buffer out of the time, though this
    // one allocation is still counted.
    out.bytes.reserve(pcx.size());
    benchmark::DoNotOptimize(DecompressContainer(in, out, 1 << 20));
    benchmark::DoNotOptimize(out.bytes.data());
  }
  // The rate counts unpacked bytes, as BM_CopySameBytes does, so the two can be compared directly.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * pcx.size()));
  state.counters["packed_bytes"] = static_cast<double>(packed.size());
  state.counters["pcx_bytes"] = static_cast<double>(pcx.size());
}
BENCHMARK(BM_UnpackPicture);

// The same number of bytes copied as they are: the floor for unpacking.
void BM_CopySameBytes(benchmark::State& state) {
  const std::vector<uint8_t> pcx = PicturePcx();
  std::vector<uint8_t> out(pcx.size());
  for (auto _ : state) {
    std::memcpy(out.data(), pcx.data(), pcx.size());
    benchmark::DoNotOptimize(out.data());
    // Makes the compiler assume the copied bytes are read, so it cannot drop the memcpy.
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * pcx.size()));
}
BENCHMARK(BM_CopySameBytes);

void BM_PackPicture(benchmark::State& state) {
  const std::vector<uint8_t> pcx = PicturePcx();
  for (auto _ : state) benchmark::DoNotOptimize(PackContainer(pcx).size());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * pcx.size()));
}
BENCHMARK(BM_PackPicture)->Unit(benchmark::kMillisecond);

void BM_DrawFullPicture(benchmark::State& state) {
  const std::vector<uint8_t> pcx = PicturePcx();
  HeadlessHost host;
  Machine m(host);
  SetGraphicsMode(m);
  for (auto _ : state) {
    // A new input for each pass starts again at the first byte; the screen is not cleared, so
    // later passes draw over the same picture.
    MemoryInput in(pcx);
    benchmark::DoNotOptimize(DrawPcx(m, in, 0, 13));
    benchmark::DoNotOptimize(m.screen.pixels.data());
  }
}
BENCHMARK(BM_DrawFullPicture)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zz
