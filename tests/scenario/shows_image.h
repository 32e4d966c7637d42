// Looking for a stored image on a 640x480 screen of colour indices.
#ifndef ZZ_TESTS_SCENARIO_SHOWS_IMAGE_H
#define ZZ_TESTS_SCENARIO_SHOWS_IMAGE_H

#include <cstddef>
#include <cstdint>

#include "platform/screen.h"

namespace zz::testing {

// The pixels of a stored image as it would be drawn in copy mode.
inline int ImagePixel(const StoredImage& image, int x, int y) {
  const int w = image[0] | (image[1] << 8);
  const int bytes = (w + 7) / 8;
  const size_t row = 4 + static_cast<size_t>(y) * 4 * bytes;
  int colour = 0;
  for (int plane = 3; plane >= 0; --plane) {
    const uint8_t b = image[row + static_cast<size_t>((3 - plane) * bytes + x / 8)];
    if (b & (0x80 >> (x % 8))) colour |= 1 << plane;
  }
  return colour;
}

// True when the screen shows the image with its top left corner at (left, top).
inline bool ShowsImage(const uint8_t* screen, const StoredImage& image, int left, int top) {
  const int w = image[0] | (image[1] << 8);
  const int h = image[2] | (image[3] << 8);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const size_t at = static_cast<size_t>((top + y) * kScreenWidth + left + x);
      if (screen[at] != ImagePixel(image, x, y)) return false;
    }
  }
  return true;
}

}  // namespace zz::testing

#endif  // ZZ_TESTS_SCENARIO_SHOWS_IMAGE_H
