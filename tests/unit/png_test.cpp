/*
 * Sends palette images through WriteIndexedPng and ReadIndexedPng and checks what comes back.
 * Pattern supplies images for the writer, while WriteTrueColourPng makes RGB and grey files with
 * libpng directly, so the reader is also tested on files the project's own writer did not make.
 * Colours that are not stored as indices are matched against kColours. Each test keeps a
 * ScratchDir alive while it uses bare relative file names.
 */
#include <gtest/gtest.h>
#include <png.h>

#include <fstream>
#include <string>
#include <vector>

#include "desktop/png.h"
#include "unit/files_scratch_dir.h"

namespace zz {
namespace {

constexpr std::array<uint32_t, 16> kColours = {
    0x000000, 0x0000aa, 0x00aa00, 0x00aaaa, 0xaa0000, 0xaa00aa, 0xaa5500, 0xaaaaaa,
    0x555555, 0x5555ff, 0x55ff55, 0x55ffff, 0xff5555, 0xff55ff, 0xffff55, 0xffffff};

// Pixels are appended row by row, so the vector ends up with exactly width * height indices. The
// factor 7 is odd, so 16 neighbouring pixels in a row use all 16 colours; (2,1) gives 14 + 3 = 17,
// which wraps to index 1.
IndexedImage Pattern(int width, int height) {
  IndexedImage image;
  image.width = width;
  image.height = height;
  image.palette = kColours;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x)
      image.pixels.push_back(static_cast<uint8_t>((x * 7 + y * 3) % 16));
  }
  return image;
}

// Writes an RGB or grey file the way other programs make them.
void WriteTrueColourPng(const std::string& path, int width, int height, uint32_t format,
                        const std::vector<uint8_t>& data) {
  // libpng's simplified API needs the structure zeroed and its version set before the write call.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = format;
  // Row stride 0 means tightly packed rows, so data must hold width * height * channels bytes: 4 x
  // 2 RGBA needs 32. A failed ASSERT leaves only this helper, not the calling test.
  ASSERT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, data.data(), 0, nullptr));
}

TEST(Png, IndexedRoundTripKeepsEveryIndexAndThePalette) {
  testing::ScratchDir dir;
  IndexedImage image = Pattern(640, 480);
  // This also makes the palette differ from the kColours handed to the reader, so the comparison
  // passes only if the palette comes from the file.
  image.palette[3] = 0x123456;  // the game's palette can be changed
  std::string error;
  ASSERT_TRUE(WriteIndexedPng("shot.png", image, error)) << error;

  IndexedImage back;
  ASSERT_TRUE(ReadIndexedPng("shot.png", kColours, back, error)) << error;
  EXPECT_EQ(back.width, 640);
  EXPECT_EQ(back.height, 480);
  EXPECT_EQ(back.pixels, image.pixels);
  EXPECT_EQ(back.palette, image.palette);
}

TEST(Png, TrueColourPixelsGoToTheNearestPaletteColour) {
  testing::ScratchDir dir;
  // Exact colours, near misses and a grey between dark and light grey.
  const std::vector<uint32_t> rgb = {0xffffff, 0x0000a0, 0xf05050, 0x565656,
                                     0xfefe50, 0x00ab00, 0x000000, 0xa9a9a9};
  // 0xf05050 is off by 15, 5 and 5 from 0xff5555, index 12; 0x565656 is one step per channel from
  // 0x555555, index 8.
  const std::vector<uint8_t> expected = {15, 1, 12, 8, 14, 2, 0, 7};
  std::vector<uint8_t> data;
  for (const uint32_t c : rgb) {
    // The cast keeps the low 8 bits, so the shifts yield red, green and blue in the order
    // PNG_FORMAT_RGBA expects, followed by an opaque alpha.
    data.push_back(static_cast<uint8_t>(c >> 16));
    data.push_back(static_cast<uint8_t>(c >> 8));
    data.push_back(static_cast<uint8_t>(c));
    data.push_back(0xff);
  }
  WriteTrueColourPng("rgba.png", 4, 2, PNG_FORMAT_RGBA, data);
  IndexedImage image;
  std::string error;
  ASSERT_TRUE(ReadIndexedPng("rgba.png", kColours, image, error)) << error;
  EXPECT_EQ(image.width, 4);
  EXPECT_EQ(image.height, 2);
  EXPECT_EQ(image.pixels, expected);
  EXPECT_EQ(image.palette, kColours);
}

TEST(Png, GreyImageIsMatchedToo) {
  testing::ScratchDir dir;
  // 0x58 is 3 above 0x55 (index 8) but 0x52 below 0xaa; 0xf8 is 7 below white (index 15).
  WriteTrueColourPng("grey.png", 3, 1, PNG_FORMAT_GRAY, {0x00, 0x58, 0xf8});
  IndexedImage image;
  std::string error;
  ASSERT_TRUE(ReadIndexedPng("grey.png", kColours, image, error)) << error;
  EXPECT_EQ(image.pixels, (std::vector<uint8_t>{0, 8, 15}));
}

TEST(Png, BadFilesAreRefusedWithAReason) {
  testing::ScratchDir dir;
  IndexedImage good = Pattern(32, 32);
  std::string error;
  ASSERT_TRUE(WriteIndexedPng("good.png", good, error));
  std::ifstream in("good.png", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The first half still starts with the PNG signature, so this file fails further into reading
  // than the plain text does.
  testing::WriteTextFile("cut.png", bytes.substr(0, bytes.size() / 2));
  testing::WriteTextFile("text.png", "not an image at all");

  for (const char* name : {"cut.png", "text.png", "missing.png"}) {
    IndexedImage image;
    // A marker width no file here has: if the header of cut.png leaked into the image, 32 would
    // show.
    image.width = 99;
    error.clear();
    EXPECT_FALSE(ReadIndexedPng(name, kColours, image, error)) << name;
    EXPECT_FALSE(error.empty()) << name;
    EXPECT_EQ(image.width, 99) << name << ": a failed read leaves the image alone";
  }
}

TEST(Png, WriteRefusesAnImageWhosePixelsDoNotFit) {
  testing::ScratchDir dir;
  IndexedImage image = Pattern(10, 10);
  // Leaves 99 indices for a 10 x 10 image.
  image.pixels.pop_back();
  std::string error;
  EXPECT_FALSE(WriteIndexedPng("short.png", image, error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(WriteIndexedPng("no-such-dir/x.png", Pattern(2, 2), error));
}

}  // namespace
}  // namespace zz
