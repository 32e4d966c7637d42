// Reads arbitrary bytes as a picture file: the table never holds more than 99 dots, each of
// 16-bit numbers. (A dot with x = -1 is read like any other; the play takes it for the end.)
#include <cstddef>
#include <cstdint>
#include <vector>

#include "play/picture_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);
  const std::vector<zz::Dot> dots = zz::ReadPictureDots(bytes);
  if (dots.size() > static_cast<size_t>(zz::kMaxPictureDots)) __builtin_trap();
  for (const zz::Dot& d : dots) {
    if (d.x < -32768 || d.x > 32767 || d.labelY < -32768 || d.labelY > 32767) {
      __builtin_trap();
    }
  }
  return 0;
}
