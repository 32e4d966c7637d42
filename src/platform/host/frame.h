// What both real-time hosts share: turning the surface into display pixels, and waiting on the
// real clock with sub-millisecond accuracy.
#ifndef ZZ_PLATFORM_HOST_FRAME_H
#define ZZ_PLATFORM_HOST_FRAME_H

#include <array>
#include <chrono>
#include <cstdint>
#include <thread>

#include "platform/screen.h"

namespace zz {

// The surface as 0xAARRGGBB pixels, rows `pitch_pixels` apart, through a 16-entry lookup of the
// current palette.
inline void SurfaceToArgb(const Screen& screen, uint32_t* out, int pitch_pixels) {
  std::array<uint32_t, 16> lookup;
  for (int i = 0; i < 16; ++i) lookup[i] = 0xff000000u | EgaColourRgb(screen.palette[i]);
  const uint8_t* src = screen.pixels.data();
  for (int y = 0; y < kScreenHeight; ++y) {
    uint32_t* dst = out + static_cast<size_t>(y) * pitch_pixels;
    for (int x = 0; x < kScreenWidth; ++x) dst[x] = lookup[src[x] & 15];
    src += kScreenWidth;
  }
}

// Microseconds on a steady clock since `start`.
inline int64_t MicrosSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                               start)
      .count();
}

// Sleeps through most of a short wait and spins, yielding, through its last fraction of a
// millisecond, so that a delay of a few scan lines ends on time.
inline void SleepUntilMicros(std::chrono::steady_clock::time_point start, int64_t deadline_us) {
  constexpr int64_t kSpinMicros = 200;
  for (;;) {
    const int64_t left = deadline_us - MicrosSince(start);
    if (left <= 0) return;
    if (left > kSpinMicros) {
      std::this_thread::sleep_for(std::chrono::microseconds(left - kSpinMicros));
    } else {
      std::this_thread::yield();
    }
  }
}

}  // namespace zz

#endif  // ZZ_PLATFORM_HOST_FRAME_H
