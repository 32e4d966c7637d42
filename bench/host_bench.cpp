// The hosts' own costs: turning the surface into a frame, and how closely scan-line delays keep
// their length on the real clock.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/host/frame.h"
#include "platform/host/headless/headless_host.h"
#include "platform/machine.h"
#include "platform/mouse.h"

namespace zz {
namespace {

// The headless host on the real clock, waiting the way the game window does.
class RealClockHost : public HeadlessHost {
 public:
  int64_t NowMicros() override { return MicrosSince(start_); }
  void WaitUntil(int64_t deadline_us) override { SleepUntilMicros(start_, deadline_us); }
  void IdleWait() override {}

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

void BM_SurfaceToArgb(benchmark::State& state) {
  Screen screen;
  uint32_t seed = 12345;
  for (auto& p : screen.pixels) {
    seed = seed * 1103515245u + 12345u;
    p = static_cast<uint8_t>((seed >> 16) & 15);
  }
  std::vector<uint32_t> frame(static_cast<size_t>(kScreenWidth) * kScreenHeight);
  for (auto _ : state) {
    SurfaceToArgb(screen, frame.data(), kScreenWidth);
    benchmark::DoNotOptimize(frame.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kScreenWidth * kScreenHeight);
  state.SetBytesProcessed(state.iterations() * kScreenWidth * kScreenHeight * 4);
}
BENCHMARK(BM_SurfaceToArgb);

// A wipe's worth of short delays: 480 x LineDelay(n). Reports how far the whole run is from its
// nominal length (error_us, error_percent) and the worst single delay's lateness.
void BM_LineDelaySequence(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const double nominal_us = 480.0 * 25.0 * (n + 1) * kLineWaitMicros;
  double total_error_us = 0;
  double worst_late_us = 0;
  int runs = 0;
  for (auto _ : state) {
    RealClockHost host;
    Machine m(host);
    const int64_t start = host.NowMicros();
    int64_t expected_end = start;
    for (int i = 0; i < 480; ++i) {
      LineDelay(m, n);
      expected_end = m.delay.last_deadline_us;
      worst_late_us = std::max(worst_late_us, static_cast<double>(host.NowMicros() - expected_end));
    }
    total_error_us += static_cast<double>(host.NowMicros() - start) - nominal_us;
    ++runs;
  }
  state.counters["nominal_ms"] = nominal_us / 1000.0;
  state.counters["error_us"] = total_error_us / runs;
  state.counters["error_percent"] = 100.0 * total_error_us / runs / nominal_us;
  state.counters["worst_late_us"] = worst_late_us;
}
BENCHMARK(BM_LineDelaySequence)
    ->Arg(1)
    ->Arg(5)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// One long delay, as the celebration and the hint use.
void BM_LineDelayLong(benchmark::State& state) {
  double total_error_us = 0;
  int runs = 0;
  for (auto _ : state) {
    RealClockHost host;
    Machine m(host);
    const int64_t start = host.NowMicros();
    LineDelay(m, 100);
    total_error_us += static_cast<double>(host.NowMicros() - start) - 2525 * kLineWaitMicros;
    ++runs;
  }
  state.counters["error_us"] = total_error_us / runs;
}
BENCHMARK(BM_LineDelayLong)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace zz
