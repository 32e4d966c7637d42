/*
 * Fills a sprite bank and checks its images both as stored bytes and as pixels on the screen of a
 * headless machine. The fixture switches to graphics mode before a test draws, and gives each test
 * a fresh machine and bank. Images are drawn with PutImage and judged by reading single pixels or
 * by capturing the area again. ColoursOf leaves its image on the screen at (10, 10), and the tests
 * of the icons and the walking figure read their edges there afterwards.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "platform/host/headless/headless_host.h"
#include "platform/machine.h"
#include "platform/screen.h"
#include "ui/sprites.h"

namespace zz {
namespace {

class SpriteBankTest : public ::testing::Test {
 protected:
  SpriteBankTest() : m(host) {
    host.Attach(m);
    SetGraphicsMode(m);
    FillSpriteBank(bank);
  }

  // The first four bytes of an image are its width and height, low byte first. Four planes of rows
  // follow, each row rounded up to whole bytes. For a size of 27 by 34 a row takes 4 bytes, so the
  // image has 4 + 4 * 4 * 34 = 548 bytes.
  int Width(const StoredImage& image) const { return image[0] | image[1] << 8; }
  int Height(const StoredImage& image) const { return image[2] | image[3] << 8; }

  // The colours of the image as it lands on the screen at (10, 10).
  std::set<int> ColoursOf(const StoredImage& image) {
    // Copy mode replaces what was there, so colours from an earlier image cannot get into the set.
    // The image stays on the screen for the caller.
    PutImage(m, 10, 10, image, PutMode::kCopy);
    std::set<int> colours;
    for (int y = 0; y < Height(image); ++y)
      for (int x = 0; x < Width(image); ++x) colours.insert(ReadPixel(m, 10 + x, 10 + y));
    return colours;
  }

  HeadlessHost host;
  // Declared after host, because members are built in this order and the machine is constructed
  // from the host.
  Machine m;
  SpriteBank bank;
};

TEST_F(SpriteBankTest, EveryImageHasTheSizeAndLengthOfItsTable) {
  struct Case {
    const char* name;
    const StoredImage& image;
    int width;
    int height;
    size_t bytes;  // twice the table's word count
  };
  const Case cases[] = {
      {"iconNewPicture", bank.iconNewPicture, 23, 31, 376},
      {"iconHint", bank.iconHint, 21, 32, 388},
      {"iconPrint", bank.iconPrint, 32, 26, 420},
      {"iconNumbers", bank.iconNumbers, 27, 34, 548},
      {"iconLetters", bank.iconLetters, 32, 34, 548},
      {"iconQuit", bank.iconQuit, 35, 35, 704},
      {"iconAlert", bank.iconAlert, 7, 32, 132},
      {"digit 0", bank.digitImages[0], 8, 10, 44},
      {"digit 9", bank.digitImages[9], 8, 10, 44},
      {"figure 1", bank.walkingFigure[0], 23, 44, 532},
      {"figure 4", bank.walkingFigure[3], 23, 44, 532},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Fatal, since Width and Height read the first four bytes and need them to exist.
    ASSERT_EQ(c.image.size(), c.bytes);
    EXPECT_EQ(Width(c.image), c.width);
    EXPECT_EQ(Height(c.image), c.height);
  }
  // The table above samples two digits and two frames; these loops hold the length of the others
  // to the same value.
  for (const StoredImage& digit : bank.digitImages) EXPECT_EQ(digit.size(), 44u);
  for (const StoredImage& frame : bank.walkingFigure) EXPECT_EQ(frame.size(), 532u);
}

TEST_F(SpriteBankTest, DigitsInAndModeLeaveTheColourBelowAndBlackenOnlyTheirStrokes) {
  // Rows of each digit: a 1 bit keeps the colour below, a 0 bit turns black.
  const uint8_t rows[10][10] = {
      {0xC3, 0x99, 0x99, 0x99, 0x99, 0x99, 0x99, 0x99, 0x99, 0xC3},
      {0xF3, 0xC3, 0xF3, 0xF3, 0xF3, 0xF3, 0xF3, 0xF3, 0xF3, 0xF3},
      {0xC3, 0x99, 0x99, 0xF9, 0xF3, 0xE7, 0xCF, 0x9F, 0x9F, 0x81},
      {0xC3, 0x99, 0xF9, 0xF9, 0xE3, 0xF9, 0xF9, 0xF9, 0x99, 0xC3},
      {0xF9, 0xF1, 0xE1, 0xE1, 0xC9, 0xC9, 0x99, 0x81, 0xF9, 0xF9},
      {0x81, 0x9F, 0x9F, 0x9F, 0x83, 0x99, 0xF9, 0xF9, 0x99, 0xC3},
      {0xC3, 0x99, 0x9F, 0x9F, 0x83, 0x99, 0x99, 0x99, 0x99, 0xC3},
      {0x81, 0xF9, 0xF3, 0xF3, 0xE7, 0xE7, 0xE7, 0xCF, 0xCF, 0xCF},
      {0xC3, 0x99, 0x99, 0x99, 0xC3, 0x99, 0x99, 0x99, 0x99, 0xC3},
      {0xC3, 0x99, 0x99, 0x99, 0x99, 0xC1, 0xF9, 0xF9, 0x99, 0xC3},
  };
  // Neither 0 nor 15 is in the list: on black a stroke could not be told from the ground, and on
  // white a plain copy would look the same as the and mode. White is 15, all bits set, so 15 & 13
  // = 13 keeps the colour while 0 & 13 = 0 gives the stroke.
  const int below[] = {13, 1, 14, 6, 10, 3, 12, 9, 5, 11};  // a different colour under each
  for (int digit = 0; digit < 10; ++digit) {
    SCOPED_TRACE(digit);
    // The boxes are 12 pixels wide and 20 apart, so no digit touches the ground of the next.
    const int x0 = 120 + digit * 20;
    FillBox(m, x0 - 2, 98, x0 + 9, 111, below[digit]);
    PutImage(m, x0, 100, bank.digitImages[digit], PutMode::kAnd);
    for (int r = 0; r < 10; ++r)
      for (int c = 0; c < 8; ++c) {
        // The highest bit is the leftmost pixel. 0xC3 is 11000011, so columns 2 to 5 are black and
        // the two on either side keep the colour.
        const bool white = rows[digit][r] & (0x80 >> c);
        ASSERT_EQ(ReadPixel(m, x0 + c, 100 + r), white ? below[digit] : 0) << "row " << r;
      }
    // The area around the digit is untouched.
    EXPECT_EQ(ReadPixel(m, x0 - 1, 100), below[digit]);
    EXPECT_EQ(ReadPixel(m, x0 + 8, 109), below[digit]);
    EXPECT_EQ(ReadPixel(m, x0, 99), below[digit]);
    EXPECT_EQ(ReadPixel(m, x0 + 7, 110), below[digit]);
  }
}

// Copy mode shows both stored colours whatever lies below. The sets must be equal, so a digit
// lacking either colour fails too.
TEST_F(SpriteBankTest, DigitsInCopyModeAreBlackOnWhite) {
  for (int digit = 0; digit < 10; ++digit)
    EXPECT_EQ(ColoursOf(bank.digitImages[digit]), (std::set<int>{0, 15})) << digit;
}

TEST_F(SpriteBankTest, PaletteGivesTheSixteenColoursWithBrownAtSix) {
  // Every entry is cleared first, so an entry that ApplyPalette leaves out shows up as 0 instead
  // of passing with an earlier value.
  for (int i = 0; i < 16; ++i) SetPaletteEntry(m, i, 0);
  ApplyPalette(m);
  // In an EGA colour bits 0 to 2 add 0xAA to blue, green and red, and bits 3 to 5 add 0x55. Entry
  // 6 is 20 = 4 + 16, red 0xAA with green 0x55, where a plain 6 would give 0xAAAA00. The bright
  // half starts at 56 = 8 + 16 + 32, which is 0x555555.
  const std::vector<int> expected{0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
  EXPECT_EQ(std::vector<int>(m.screen.palette.begin(), m.screen.palette.end()), expected);
  EXPECT_EQ(EgaColourRgb(m.screen.palette[6]), 0xAA5500u);  // brown, not dark yellow
  EXPECT_EQ(EgaColourRgb(m.screen.palette[8]), 0x555555u);
  EXPECT_EQ(EgaColourRgb(m.screen.palette[14]), 0xFFFF55u);
}

// An icon sits on a light grey button face: its outermost pixels are all the face colour, and
// it is drawn in the colours of its subject.
TEST_F(SpriteBankTest, IconsBlendIntoTheButtonFaceAndShowTheirColours) {
  struct Case {
    const char* name;
    const StoredImage& image;
    std::set<int> colours;  // every colour the icon uses
  };
  const Case cases[] = {
      {"iconNewPicture", bank.iconNewPicture, {0, 7, 8, 9, 12, 14, 15}},
      {"iconHint", bank.iconHint, {0, 6, 7, 8, 14, 15}},
      {"iconPrint", bank.iconPrint, {0, 3, 7, 8, 11, 12, 14, 15}},
      {"iconNumbers", bank.iconNumbers, {2, 7, 9, 12, 15}},
      {"iconLetters", bank.iconLetters, {2, 7, 9, 12, 15}},
      {"iconQuit", bank.iconQuit, {0, 7, 12, 15}},
      {"iconAlert", bank.iconAlert, {0, 5, 7, 13, 15}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Has to come before the edge loops, because this call draws the icon they read. The
    // comparison is exact: a colour too many fails as well as one missing.
    EXPECT_EQ(ColoursOf(c.image), c.colours);
    const int w = Width(c.image);
    const int h = Height(c.image);
    for (int x = 0; x < w; ++x) {
      ASSERT_EQ(ReadPixel(m, 10 + x, 10), 7) << "top, x " << x;
      ASSERT_EQ(ReadPixel(m, 10 + x, 10 + h - 1), 7) << "bottom, x " << x;
    }
    for (int y = 0; y < h; ++y) {
      ASSERT_EQ(ReadPixel(m, 10, 10 + y), 7) << "left, y " << y;
      ASSERT_EQ(ReadPixel(m, 10 + w - 1, 10 + y), 7) << "right, y " << y;
    }
  }
}

TEST_F(SpriteBankTest, WalkingFigureFramesAreFourDifferentStepsOnWhite) {
  for (int f = 0; f < kFigureFrames; ++f) {
    SCOPED_TRACE(f);
    const StoredImage& frame = bank.walkingFigure[f];
    // Hair, face, shirt, trousers, shoes and the black outline on white.
    EXPECT_EQ(ColoursOf(frame), (std::set<int>{0, 6, 7, 9, 12, 14, 15}));
    // Reads the frame that ColoursOf has just drawn. Only the top and bottom rows must be white;
    // the sides are not checked.
    for (int x = 0; x < kFigureWidth; ++x) {
      ASSERT_EQ(ReadPixel(m, 10 + x, 10), 15);
      ASSERT_EQ(ReadPixel(m, 10 + x, 10 + kFigureHeight - 1), 15);
    }
    // Starting at f + 1 compares each pair once, six pairs for four frames.
    for (int g = f + 1; g < kFigureFrames; ++g) EXPECT_NE(frame, bank.walkingFigure[g]) << g;
  }
}

// Drawn and read back, each image is the same bytes: the planes are in the order 3, 2, 1, 0 and
// the bits past the width of a row are clear.
TEST_F(SpriteBankTest, ImagesReadBackFromTheScreenUnchanged) {
  const StoredImage* images[] = {
      &bank.iconNewPicture, &bank.iconHint,       &bank.iconPrint,
      &bank.iconNumbers,    &bank.iconLetters,    &bank.iconQuit,
      &bank.iconAlert,      &bank.digitImages[3], &bank.walkingFigure[1]};
  for (const StoredImage* image : images) {
    // The images go over one another at the same place. Copy mode overwrites the full rectangle,
    // so a larger image drawn earlier leaves nothing in the area captured next.
    PutImage(m, 200, 100, *image, PutMode::kCopy);
    // The corners are inclusive, hence the - 1. A row 23 pixels wide takes 3 bytes and leaves one
    // spare bit, which has to come back clear for the bytes to match.
    EXPECT_EQ(CaptureImage(m, 200, 100, 200 + Width(*image) - 1, 100 + Height(*image) - 1), *image);
  }
}

}  // namespace
}  // namespace zz
