// Reads arbitrary bytes as a PNG in the game's sixteen colours, as pcx-encode and the picture
// tools read their images.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "desktop/png.h"
#include "fuzz_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = zz::fuzz::PutFile("in.png", data, size);
  std::array<uint32_t, 16> palette{};
  for (size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<uint32_t>(i * 0x111111);
  zz::IndexedImage image;
  std::string error;
  if (zz::ReadIndexedPng(path, palette, image, error) &&
      image.pixels.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height)) {
    __builtin_trap();
  }
  return 0;
}
