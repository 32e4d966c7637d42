/*
 * Draws labels and scaled text on a headless machine and checks the pixels they leave. Each test
 * floods the screen with one paper colour, draws, then compares single pixels with the digit
 * images or font glyphs. A pixel still in the paper colour counts as untouched, so the paper must
 * differ from the ink, which is 0 for labels.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/font.h"
#include "platform/host/headless/headless_host.h"
#include "platform/machine.h"
#include "platform/screen.h"
#include "play/labels.h"
#include "scenario/shows_image.h"
#include "ui/sprites.h"

namespace zz {
namespace {

class LabelsTest : public ::testing::Test {
 protected:
  LabelsTest() : m(host) {
    host.Attach(m);
    SetGraphicsMode(m);
    FillSpriteBank(sprites);
  }

  void Paper(int colour) { FillBox(m, 0, 0, kScreenWidth - 1, kScreenHeight - 1, colour); }

  // Where the label left the paper, as the bounding box of the changed pixels.
  struct Box {
    // Starts inside out, so the first changed pixel sets all four sides; on untouched paper x2 and
    // y2 stay -1.
    int x1 = kScreenWidth, y1 = kScreenHeight, x2 = -1, y2 = -1;
  };
  Box Changed(int paper) const {
    Box b;
    for (int y = 0; y < kScreenHeight; ++y) {
      for (int x = 0; x < kScreenWidth; ++x) {
        if (ReadPixel(m, x, y) == paper) continue;
        b.x1 = std::min(b.x1, x);
        b.y1 = std::min(b.y1, y);
        b.x2 = std::max(b.x2, x);
        b.y2 = std::max(b.y2, y);
      }
    }
    return b;
  }

  // Declared before m, which is constructed from it; members are destroyed in reverse order, so
  // the host outlives the machine.
  HeadlessHost host;
  Machine m;
  SpriteBank sprites;
};

TEST_F(LabelsTest, NumbersAreDigitImagesEightPixelsApart) {
  Paper(15);
  DrawDotLabel(m, sprites, 0, 23, 200, 100);
  EXPECT_TRUE(testing::ShowsImage(m.screen.pixels.data(), sprites.digitImages[2], 200, 100));
  EXPECT_TRUE(testing::ShowsImage(m.screen.pixels.data(), sprites.digitImages[3], 208, 100));
  const Box b = Changed(15);
  EXPECT_GE(b.x1, 200);
  EXPECT_LE(b.x2, 215);
  EXPECT_GE(b.y1, 100);
  EXPECT_LE(b.y2, 109);
}

TEST_F(LabelsTest, DigitsKeepTheColoursAroundTheirStrokes) {
  Paper(14);
  DrawNumberLabel(m, sprites, 7, 300, 200);
  for (int y = 200; y < 210; ++y) {
    for (int x = 300; x < 308; ++x) {
      // Colour 15 in a digit image marks background: there the paper, 14, must show through, and
      // the other pixels come out as 0.
      const int digit = testing::ImagePixel(sprites.digitImages[7], x - 300, y - 200);
      EXPECT_EQ(ReadPixel(m, x, y), digit == 15 ? 14 : 0) << x << "," << y;
    }
  }
}

TEST_F(LabelsTest, LettersComeFromTheFontAndShiftFromDotTen) {
  struct Case {
    int dot;
    char letter;
    int left;
  };
  for (const Case c : {Case{9, 'I', 200}, Case{10, 'J', 205}, Case{23, 'W', 205}}) {
    Paper(15);
    DrawDotLabel(m, sprites, -1, c.dot, 200, 100);
    const uint8_t* glyph = FontGlyph(14, static_cast<uint8_t>(c.letter));
    for (int row = 0; row < 14; ++row) {
      for (int col = 0; col < 8; ++col) {
        const bool set = glyph[row] & (0x80 >> col);
        EXPECT_EQ(ReadPixel(m, c.left + col, 100 + row), set ? 0 : 15)
            << c.letter << " at " << col << "," << row;
      }
    }
    const Box b = Changed(15);
    EXPECT_GE(b.x1, c.left) << c.letter;
    EXPECT_LE(b.x2, c.left + 7) << c.letter;
  }
}

TEST_F(LabelsTest, RomTextScalesEachFontPixelAndLeavesTheBackground) {
  Paper(3);
  DrawRomText(m, "AB", 100, 50, 2, 4);
  const uint8_t* b = FontGlyph(14, 'B');
  for (int row = 0; row < 14; ++row) {
    for (int col = 0; col < 8; ++col) {
      const int want = (b[row] & (0x80 >> col)) ? 4 : 3;
      // B starts 16 pixels right of A at scale 2; each font pixel is a 2 x 2 box.
      EXPECT_EQ(ReadPixel(m, 116 + 2 * col, 50 + 2 * row), want);
      EXPECT_EQ(ReadPixel(m, 117 + 2 * col, 51 + 2 * row), want);
    }
  }
}

}  // namespace
}  // namespace zz
