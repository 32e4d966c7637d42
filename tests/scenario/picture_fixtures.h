// Picture families made on the spot for the tests: STEM.DOT with its dots, and STEM.1 and STEM.2
// holding PCX images packed into the picture container, as the game finds them on disk.
#ifndef ZZ_TESTS_SCENARIO_PICTURE_FIXTURES_H
#define ZZ_TESTS_SCENARIO_PICTURE_FIXTURES_H

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "files/pack.h"
#include "files/pcx.h"
#include "platform/screen.h"
#include "play/picture_file.h"
#include "ui/sprites.h"

namespace zz::testing {

// The game draws picture images with their top left corner here.
constexpr int kPictureLeft = 104;
constexpr int kPictureTop = 0;
constexpr int kPictureWidth = 536;
constexpr int kPictureHeight = 368;  // the rows above the colouring palette

// An image of colour indices, row by row, placed at (104, 0) on the screen.
struct PictureImage {
  int width = kPictureWidth;
  int height = kPictureHeight;
  std::vector<uint8_t> pixels;
};

// The rectangle outlined in black on the boxed finished image, in screen pixels: a fill inside
// it stays inside, one outside it stays outside.
constexpr int kBoxLeft = 200;
constexpr int kBoxTop = 100;
constexpr int kBoxRight = 400;
constexpr int kBoxBottom = 250;

inline PictureImage PlainImage(int colour, int width = kPictureWidth, int height = kPictureHeight) {
  PictureImage image{width, height, {}};
  image.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height),
                      static_cast<uint8_t>(colour));
  return image;
}

// White 536 x 368 with the black outline of the box above: a finished image to colour in.
inline PictureImage BoxedImage() {
  PictureImage image = PlainImage(15);
  for (int y = kBoxTop; y <= kBoxBottom; ++y) {
    for (int x = kBoxLeft; x <= kBoxRight; ++x) {
      if (y == kBoxTop || y == kBoxBottom || x == kBoxLeft || x == kBoxRight) {
        image.pixels[static_cast<size_t>(y - kPictureTop) * kPictureWidth +
                     static_cast<size_t>(x - kPictureLeft)] = 0;
      }
    }
  }
  return image;
}

// The image as the bytes of a picture file on disk: a PCX packed into the container.
inline std::vector<uint8_t> PackedPicture(const PictureImage& image) {
  std::array<uint32_t, 16> rgb{};
  for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = EgaColourRgb(kPaletteValues[i]);
  return PackContainer(EncodePcx(image.width, image.height, image.pixels, rgb));
}

// The text of a picture file: "x,y,labelX,labelY" and CR LF for each dot.
inline std::string DotText(const std::vector<Dot>& dots) {
  std::string text;
  for (const Dot& d : dots) {
    text += std::to_string(d.x) + "," + std::to_string(d.y) + "," + std::to_string(d.labelX) + "," +
            std::to_string(d.labelY) + "\r\n";
  }
  return text;
}

// Writes the bytes as dir/name, as they are (for picture files broken on purpose too).
inline void WritePictureFile(const std::string& dir, const std::string& name,
                             const std::string& bytes) {
  std::filesystem::create_directories(dir);
  std::ofstream(std::filesystem::path(dir) / name, std::ios::binary) << bytes;
}

inline void WritePictureFile(const std::string& dir, const std::string& name,
                             const std::vector<uint8_t>& bytes) {
  WritePictureFile(dir, name, std::string(bytes.begin(), bytes.end()));
}

// A picture family in dir: STEM.DOT with the dots, and STEM.1 and STEM.2 for the images that
// are given (a missing one is simply not written).
inline void WritePicture(const std::string& dir, const std::string& stem,
                         const std::vector<Dot>& dots, const std::optional<PictureImage>& start,
                         const std::optional<PictureImage>& finished) {
  WritePictureFile(dir, stem + ".DOT", DotText(dots));
  if (start) WritePictureFile(dir, stem + ".1", PackedPicture(*start));
  if (finished) WritePictureFile(dir, stem + ".2", PackedPicture(*finished));
}

// n dots (up to 99) on a grid of 12 a row, 40 pixels apart across and 30 down, from (110, 20),
// joined in a zigzag: left to right, then right to left on the next row. Each label stands
// above and to the right of its dot, clear of every disc and joining line.
constexpr int kGridLeft = 110;
constexpr int kGridTop = 20;
constexpr int kGridStepX = 40;
constexpr int kGridStepY = 30;
constexpr int kGridColumns = 12;

inline std::vector<Dot> GridDots(int n) {
  std::vector<Dot> dots;
  for (int k = 0; k < n; ++k) {
    const int row = k / kGridColumns;
    const int column = row % 2 == 0 ? k % kGridColumns : kGridColumns - 1 - k % kGridColumns;
    Dot d;
    d.x = kGridLeft + kGridStepX * column;
    d.y = kGridTop + kGridStepY * row;
    d.labelX = d.x + 4;
    d.labelY = d.y - 16;
    dots.push_back(d);
  }
  return dots;
}

}  // namespace zz::testing

#endif  // ZZ_TESTS_SCENARIO_PICTURE_FIXTURES_H
