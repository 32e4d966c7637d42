// Indexed PNG images in the game's 16 colours: screenshots, tool input and output.
#ifndef ZZ_DESKTOP_PNG_H
#define ZZ_DESKTOP_PNG_H

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace zz {

struct IndexedImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;         // colour index per pixel, row-major
  std::array<uint32_t, 16> palette{};  // 0xRRGGBB per index
};

// Writes an 8-bit palette PNG. Returns false (and says why in error) when it cannot.
bool WriteIndexedPng(const std::string& path, const IndexedImage& image, std::string& error);
// Reads a PNG. Palette images keep their indices; any other image is matched pixel by pixel
// to the nearest of `palette`. Returns false (and says why) when it cannot.
bool ReadIndexedPng(const std::string& path, const std::array<uint32_t, 16>& palette,
                    IndexedImage& image, std::string& error);

}  // namespace zz

#endif  // ZZ_DESKTOP_PNG_H
