#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "platform/font.h"
#include "platform/host/headless/headless_host.h"
#include "platform/machine.h"
#include "platform/screen.h"
#include "unit/host_log.h"

namespace zz {
namespace {

class ScreenTest : public ::testing::Test {
 protected:
  ScreenTest() : m(host) {
    host.Attach(m);
    SetGraphicsMode(m);
  }

  // The pixels of a rectangle as text, one hex digit per pixel, rows separated by '\n'.
  std::string Art(int x1, int y1, int x2, int y2) const {
    std::string out;
    for (int y = y1; y <= y2; ++y) {
      for (int x = x1; x <= x2; ++x) out += "0123456789ABCDEF"[ReadPixel(m, x, y)];
      out += '\n';
    }
    return out;
  }

  int CountColour(int colour) const {
    int n = 0;
    for (uint8_t p : m.screen.pixels) n += p == colour;
    return n;
  }

  HeadlessHost host;
  Machine m;
};

// --- Modes, palette and colours ---

TEST_F(ScreenTest, ModeSwitchesClearTheSurfaceAndTellTheHost) {
  FillBox(m, 0, 0, 639, 479, 9);
  SetTextCursor(m, 5, 7);
  SetPaletteEntry(m, 6, 1);
  SetTextMode(m);
  EXPECT_FALSE(m.screen.graphics);
  SetGraphicsMode(m);
  EXPECT_TRUE(m.screen.graphics);
  EXPECT_EQ(CountColour(0), kScreenWidth * kScreenHeight);
  EXPECT_EQ(m.screen.text_row, 1);
  EXPECT_EQ(m.screen.text_column, 1);
  EXPECT_EQ(m.screen.palette,
            (std::array<uint8_t, 16>{0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63}));
  EXPECT_EQ(testing::LoggedEvents(host, "mode "),
            (std::vector<std::string>{"mode graphics", "mode text", "mode graphics"}));
}

TEST_F(ScreenTest, EveryChangeOfPixelsOrPaletteBumpsTheVersion) {
  uint64_t v = m.screen.version;
  PutPixel(m, 3, 3, 4);
  EXPECT_GT(m.screen.version, v);
  v = m.screen.version;
  SetPaletteEntry(m, 2, 7);
  EXPECT_GT(m.screen.version, v);
  v = m.screen.version;
  FloodFill(m, 100, 100, 6);
  EXPECT_GT(m.screen.version, v);
  v = m.screen.version;
  PutImage(m, 0, 0, CaptureImage(m, 0, 0, 7, 7), PutMode::kCopy);
  EXPECT_GT(m.screen.version, v);
}

TEST_F(ScreenTest, PaletteEntryUsesLowBitsAndMinusOneKeepsTheEntry) {
  SetPaletteEntry(m, 3, 44);
  EXPECT_EQ(m.screen.palette[3], 44);
  SetPaletteEntry(m, 3, -1);
  EXPECT_EQ(m.screen.palette[3], 44);
  SetPaletteEntry(m, 3, 64);  // colour 64 is colour 0
  EXPECT_EQ(m.screen.palette[3], 0);
  SetPaletteEntry(m, 19, 5);  // index 19 is entry 3
  EXPECT_EQ(m.screen.palette[3], 5);
  EXPECT_EQ(m.screen.border, 0);
  SetPaletteEntry(m, 0, 57);
  EXPECT_EQ(m.screen.palette[0], 57);
  EXPECT_EQ(m.screen.border, 57);
  SetPaletteEntry(m, 0, -1);
  EXPECT_EQ(m.screen.border, 57);
}

TEST(EgaColourRgb, ThirdsOfEachPrimary) {
  const struct {
    int ega;
    uint32_t rgb;
  } cases[] = {{0, 0x000000},  {1, 0x0000AA},  {2, 0x00AA00},  {4, 0xAA0000},
               {7, 0xAAAAAA},  {20, 0xAA5500}, {56, 0x555555}, {57, 0x5555FF},
               {62, 0xFFFF55}, {63, 0xFFFFFF}, {64, 0x000000}, {-1, 0xFFFFFF}};
  for (const auto& c : cases) EXPECT_EQ(EgaColourRgb(c.ega), c.rgb) << "EGA colour " << c.ega;
}

// --- Lines, boxes, circles ---

TEST_F(ScreenTest, StyledLineSteppedFromItsLeftEnd) {
  const std::string drawn = "7777000077770000";  // x 10..25
  for (bool reversed : {false, true}) {
    FillBox(m, 0, 0, 639, 479, 0);
    if (reversed)
      DrawStyledLine(m, 25, 5, 10, 5, 7, 0xF0F0);
    else
      DrawStyledLine(m, 10, 5, 25, 5, 7, 0xF0F0);
    EXPECT_EQ(Art(10, 5, 25, 5), drawn + "\n") << (reversed ? "drawn right to left" : "");
    EXPECT_EQ(Art(0, 4, 30, 4), std::string(31, '0') + "\n");
    EXPECT_EQ(ReadPixel(m, 9, 5), 0);
    EXPECT_EQ(ReadPixel(m, 26, 5), 0);
  }
}

TEST_F(ScreenTest, SteepStyledLineStartsAtItsLeftEnd) {
  // This line leans left as it goes down, so its left end is the bottom one.
  DrawStyledLine(m, 50, 10, 47, 40, 7, 0xFF00);
  std::string column;
  for (int y = 10; y <= 40; ++y) {
    int drawn = 0;
    for (int x = 45; x <= 52; ++x) drawn += ReadPixel(m, x, y) == 7;
    ASSERT_LE(drawn, 1);
    column += drawn ? '#' : '.';
  }
  EXPECT_EQ(column, ".......########........########");
}

TEST_F(ScreenTest, StyledLineLeavesZeroBitsUnchangedAndRepeats) {
  FillBox(m, 0, 0, 639, 479, 2);
  DrawStyledLine(m, 0, 10, 39, 10, 9, 0x8001);
  std::string row;
  for (int x = 0; x < 40; ++x) row += ReadPixel(m, x, 10) == 9 ? '#' : '.';
  EXPECT_EQ(row, "#..............##..............##.......");
  EXPECT_EQ(CountColour(2), kScreenWidth * kScreenHeight - 5);
}

TEST_F(ScreenTest, LinesIncludeBothEndsAndAreTheSameEitherWay) {
  const int lines[][4] = {{10, 10, 30, 17}, {5, 40, 12, 71}, {100, 50, 60, 52}, {8, 8, 8, 8}};
  for (const auto& l : lines) {
    FillBox(m, 0, 0, 639, 479, 0);
    DrawLine(m, l[0], l[1], l[2], l[3], 12);
    const std::string forward = Art(0, 0, 130, 80);
    const int dx = std::abs(l[2] - l[0]), dy = std::abs(l[3] - l[1]);
    EXPECT_EQ(CountColour(12), std::max(dx, dy) + 1);  // one pixel per step of the major axis
    EXPECT_EQ(ReadPixel(m, l[0], l[1]), 12);
    EXPECT_EQ(ReadPixel(m, l[2], l[3]), 12);
    FillBox(m, 0, 0, 639, 479, 0);
    DrawLine(m, l[2], l[3], l[0], l[1], 12);
    EXPECT_EQ(Art(0, 0, 130, 80), forward);
  }
}

TEST_F(ScreenTest, LinesFarOffTheSurfaceDrawOnlyTheVisiblePart) {
  DrawLine(m, -100000, 200, 100000, 200, 5);
  EXPECT_EQ(CountColour(5), kScreenWidth);
  EXPECT_EQ(Art(0, 200, 639, 200), std::string(640, '5') + "\n");
  DrawLine(m, INT_MIN, INT_MIN, INT_MAX, INT_MAX, 6);
  DrawLine(m, 700, -5, 900, 600, 6);  // misses the surface entirely
  DrawStyledLine(m, -50, 300, 700, 300, 6, 0xFFFF);
  EXPECT_EQ(ReadPixel(m, 100, 100), 6);
  EXPECT_EQ(ReadPixel(m, 0, 300), 6);
  EXPECT_EQ(ReadPixel(m, 639, 300), 6);
  EXPECT_EQ(m.screen.palette[0], 0);  // nothing written beyond the surface
}

TEST_F(ScreenTest, BoxesTakeCornersInEitherOrderAndClip) {
  DrawBox(m, 30, 20, 10, 12, 4);
  EXPECT_EQ(Art(9, 11, 31, 21),
            "00000000000000000000000\n"
            "04444444444444444444440\n"
            "04000000000000000000040\n"
            "04000000000000000000040\n"
            "04000000000000000000040\n"
            "04000000000000000000040\n"
            "04000000000000000000040\n"
            "04000000000000000000040\n"
            "04000000000000000000040\n"
            "04444444444444444444440\n"
            "00000000000000000000000\n");
  FillBox(m, 20, 100, 10, 90, 3);
  EXPECT_EQ(CountColour(3), 11 * 11);
  EXPECT_EQ(ReadPixel(m, 10, 90), 3);
  EXPECT_EQ(ReadPixel(m, 20, 100), 3);
  FillBox(m, INT_MIN, INT_MIN, INT_MAX, INT_MAX, 8);
  EXPECT_EQ(CountColour(8), kScreenWidth * kScreenHeight);
  DrawBox(m, -10, -10, 700, 500, 1);  // entirely outside: nothing shows
  EXPECT_EQ(CountColour(8), kScreenWidth * kScreenHeight);
}

TEST_F(ScreenTest, SmallCircleIsASymmetricClosedRing) {
  FillBox(m, 0, 0, 639, 479, 15);
  DrawCircle(m, 200, 100, 3, 0);
  const std::string ring = Art(196, 96, 204, 104);
  // Every pixel lies 3 away from the centre, rounded; the ring has all eight symmetries.
  for (int dy = -4; dy <= 4; ++dy) {
    for (int dx = -4; dx <= 4; ++dx) {
      const int p = ReadPixel(m, 200 + dx, 100 + dy);
      EXPECT_EQ(p, ReadPixel(m, 200 - dx, 100 + dy));
      EXPECT_EQ(p, ReadPixel(m, 200 + dx, 100 - dy));
      EXPECT_EQ(p, ReadPixel(m, 200 + dy, 100 + dx));
      if (p == 0) {
        EXPECT_NEAR(std::sqrt(dx * dx + dy * dy), 3.0, 0.75) << ring;
      }
    }
  }
  EXPECT_EQ(ReadPixel(m, 203, 100), 0);
  EXPECT_EQ(ReadPixel(m, 200, 97), 0);
  // Closed: a fill from the centre stays inside.
  FloodFill(m, 200, 100, 4, 0);
  EXPECT_EQ(ReadPixel(m, 200, 100), 4);
  EXPECT_EQ(CountColour(4), 21) << Art(196, 96, 204, 104);  // the disc inside radius 3
  DrawCircle(m, 0, 0, 3, 2);                                // clipped at the corner
  DrawCircle(m, 300, 300, -1, 2);
  DrawCircle(m, 300, 300, INT_MAX, 2);
  EXPECT_EQ(ReadPixel(m, 3, 0), 2);
  EXPECT_EQ(ReadPixel(m, 0, 3), 2);
}

// --- Flood fill ---

TEST_F(ScreenTest, FloodFillNeverPassesADiagonalGap) {
  FillBox(m, 0, 0, 639, 479, 15);
  // A triangle whose long side is a 45-degree line: its pixels touch only at corners.
  DrawLine(m, 10, 10, 50, 10, 4);
  DrawLine(m, 10, 10, 10, 50, 4);
  DrawLine(m, 10, 50, 50, 10, 4);
  FloodFill(m, 15, 15, 2, 4);
  for (int y = 0; y < 70; ++y) {
    for (int x = 0; x < 70; ++x) {
      const bool inside = x > 10 && y > 10 && x + y < 60;
      const bool edge = (y == 10 && x >= 10 && x <= 50) || (x == 10 && y >= 10 && y <= 50) ||
                        (x + y == 60 && x >= 10 && x <= 50);
      const int expected = edge ? 4 : inside ? 2 : 15;
      ASSERT_EQ(ReadPixel(m, x, y), expected) << "at " << x << "," << y;
    }
  }
}

TEST_F(ScreenTest, FloodFillReachesEveryCornerOfAWindingRegion) {
  FillBox(m, 0, 0, 639, 479, 15);
  DrawBox(m, 100, 100, 200, 200, 1);
  // Walls hanging from the top and standing on the bottom in turn: a corridor that winds up
  // and down, with pockets that open only backwards.
  for (int x : {120, 160}) DrawLine(m, x, 100, x, 180, 1);
  for (int x : {140, 180}) DrawLine(m, x, 120, x, 200, 1);
  DrawLine(m, 150, 150, 158, 150, 1);  // a shelf in one corridor, to be filled around
  const std::string before = Art(90, 90, 210, 210);
  FloodFill(m, 190, 110, 3, 1);
  for (int y = 90; y <= 210; ++y) {
    for (int x = 90; x <= 210; ++x) {
      const int p = ReadPixel(m, x, y);
      const char was = before[(y - 90) * 122 + (x - 90)];
      if (was == '1')
        ASSERT_EQ(p, 1) << x << "," << y;
      else if (x > 100 && x < 200 && y > 100 && y < 200)
        ASSERT_EQ(p, 3) << x << "," << y;
      else
        ASSERT_EQ(p, 15) << x << "," << y;
    }
  }
}

TEST_F(ScreenTest, FloodFillOverPixelsAlreadyInTheFillColour) {
  FillBox(m, 0, 0, 639, 479, 15);
  DrawBox(m, 20, 20, 60, 60, 4);
  DrawLine(m, 21, 40, 59, 40, 2);  // a line in the fill colour does not stop a fill bordered by 4
  PutPixel(m, 30, 30, 2);
  FloodFill(m, 25, 25, 2, 4);
  EXPECT_EQ(CountColour(2), 39 * 39);
  EXPECT_EQ(ReadPixel(m, 30, 55), 2);
  // Without a border the fill colour is the border: a white region inside a yellow ring.
  DrawBox(m, 300, 300, 310, 310, 14);
  FloodFill(m, 305, 305, 14);
  EXPECT_EQ(CountColour(14), 11 * 11);
  EXPECT_EQ(ReadPixel(m, 299, 305), 15);
}

TEST_F(ScreenTest, FloodFillFromABorderPixelOrOffTheSurfaceDoesNothing) {
  FillBox(m, 0, 0, 639, 479, 15);
  DrawBox(m, 20, 20, 60, 60, 4);
  const std::string before = Art(0, 0, 80, 80);
  FloodFill(m, 20, 30, 2, 4);
  FloodFill(m, -1, 30, 2, 4);
  FloodFill(m, 640, 30, 2, 4);
  FloodFill(m, 30, 480, 2, 4);
  EXPECT_EQ(Art(0, 0, 80, 80), before);
  EXPECT_EQ(CountColour(2), 0);
}

TEST_F(ScreenTest, FloodFillOfTheWholeSurface) {
  FillBox(m, 0, 0, 639, 479, 15);
  FloodFill(m, 639, 479, 6, 0);
  EXPECT_EQ(CountColour(6), kScreenWidth * kScreenHeight);
}

// --- Path strings ---

const char kUpArrow[] = "C15 U5 L5 TA315 U10 R10 TA0 L5 D5 L4";
const char kDownArrow[] = "C15 D5 L5 TA45 D10 R10 TA0 L5 U5 L4";

TEST_F(ScreenTest, UpArrowIsAClosedOutlineThatFillsSolid) {
  FillBox(m, 352, 153, 416, 175, 7);
  // The start point is placed by an X command; the point, colour and angle carry over to the
  // next call.
  DrawPath(m, "X", "BM382,170");
  EXPECT_EQ(ReadPixel(m, 382, 170), 7);  // the move drew nothing
  DrawPath(m, kUpArrow);
  EXPECT_EQ(m.screen.pen_x, 382);
  EXPECT_EQ(m.screen.pen_y, 170);
  EXPECT_EQ(m.screen.pen_angle, 0);
  for (const auto& corner : {std::pair{382, 170},
                             {382, 165},
                             {377, 165},
                             {384, 158},
                             {391, 165},
                             {386, 165},
                             {386, 170}})
    EXPECT_EQ(ReadPixel(m, corner.first, corner.second), 15)
        << corner.first << "," << corner.second;
  FloodFill(m, 383, 169, 15);
  // A head from x 377 to 391 with its tip at (384, 158) over a stem from x 382 to 386 down to
  // y 170, solid white on the grey button.
  EXPECT_EQ(Art(376, 157, 392, 171),
            "77777777777777777\n"
            "77777777F77777777\n"
            "7777777FFF7777777\n"
            "777777FFFFF777777\n"
            "77777FFFFFFF77777\n"
            "7777FFFFFFFFF7777\n"
            "777FFFFFFFFFFF777\n"
            "77FFFFFFFFFFFFF77\n"
            "7FFFFFFFFFFFFFFF7\n"
            "777777FFFFF777777\n"
            "777777FFFFF777777\n"
            "777777FFFFF777777\n"
            "777777FFFFF777777\n"
            "777777FFFFF777777\n"
            "77777777777777777\n");
  EXPECT_EQ(CountColour(15), 64 + 25);
}

TEST_F(ScreenTest, DownArrowMirrorsTheUpArrow) {
  FillBox(m, 300, 100, 500, 300, 7);
  DrawPath(m, std::string("X") + kUpArrow, "BM382,170");
  FloodFill(m, 383, 169, 15);
  DrawPath(m, std::string("X") + kDownArrow, "BM382,230");
  FloodFill(m, 383, 231, 15);
  for (int dy = 0; dy <= 14; ++dy)
    for (int x = 370; x <= 400; ++x)
      ASSERT_EQ(ReadPixel(m, x, 170 - dy), ReadPixel(m, x, 230 + dy)) << x << " row " << dy;
  EXPECT_EQ(ReadPixel(m, 384, 242), 15);  // the tip, 12 below the start
  EXPECT_EQ(ReadPixel(m, 384, 243), 7);
}

TEST_F(ScreenTest, PathCommandsAndBadInput) {
  DrawPath(m, "BM10,10 C4 R5 D3 BU1 ; L2 M20,30");
  EXPECT_EQ(Art(10, 10, 15, 13),
            "444444\n"
            "000004\n"
            "000444\n"
            "000404\n");
  EXPECT_EQ(ReadPixel(m, 15, 12), 4);
  EXPECT_EQ(ReadPixel(m, 13, 12), 4);  // L2 from the point moved up by BU1
  EXPECT_EQ(m.screen.pen_x, 20);
  EXPECT_EQ(m.screen.pen_y, 30);
  EXPECT_EQ(ReadPixel(m, 20, 30), 4);
  // Lower case, missing numbers and nonsense neither crash nor draw out of bounds.
  DrawPath(m, "bm100,100 c2 TA90 U3");  // up turned 90 degrees goes left
  EXPECT_EQ(Art(96, 97, 101, 100), "000000\n000000\n000000\n022220\n");
  DrawPath(m, "M,, C TA Q% U999999999999 R-99999999 X M5");
  DrawPath(m, "XX", "X BM1,1");
  EXPECT_EQ(m.screen.palette[0], 0);
}

// --- Stored images ---

TEST_F(ScreenTest, CaptureOf201By151HasTheStoredLayout) {
  PutPixel(m, 10, 20, 8);    // plane 3: first byte of row 0
  PutPixel(m, 11, 20, 1);    // plane 0
  PutPixel(m, 210, 20, 4);   // plane 2: last byte of row 0 (column 200)
  PutPixel(m, 19, 170, 13);  // planes 3, 2 and 0: second byte of the last row (column 9)
  PutPixel(m, 211, 20, 15);  // outside the rectangle
  PutPixel(m, 10, 171, 15);
  const StoredImage image = CaptureImage(m, 210, 170, 10, 20);
  ASSERT_EQ(image.size(), 15708u);
  EXPECT_EQ(image[0] | image[1] << 8, 201);
  EXPECT_EQ(image[2] | image[3] << 8, 151);
  const size_t b = 26, row = 4 * b;
  std::vector<uint8_t> expected(15708, 0);
  std::copy(image.begin(), image.begin() + 4, expected.begin());
  expected[4 + 0 * b + 0] = 0x80;              // plane 3 block comes first
  expected[4 + 3 * b + 0] = 0x40;              // plane 0 block last
  expected[4 + 1 * b + 25] = 0x80;             // plane 2 block second
  expected[4 + 150 * row + 0 * b + 1] = 0x40;  // plane 3
  expected[4 + 150 * row + 1 * b + 1] = 0x40;  // plane 2
  expected[4 + 150 * row + 3 * b + 1] = 0x40;  // plane 0
  EXPECT_EQ(image, expected);
}

TEST_F(ScreenTest, PutImageCopyAndAnd) {
  for (int x = 0; x < 13; ++x)
    for (int y = 0; y < 5; ++y) PutPixel(m, 50 + x, 60 + y, (x * 5 + y * 3) % 16);
  const std::string art = Art(50, 60, 62, 64);
  const StoredImage image = CaptureImage(m, 50, 60, 62, 64);
  ASSERT_EQ(image.size(), 4u + 4 * 5 * 2);
  FillBox(m, 0, 0, 639, 479, 0);
  PutImage(m, 300, 200, image, PutMode::kCopy);
  EXPECT_EQ(Art(300, 200, 312, 204), art);
  EXPECT_EQ(Art(299, 199, 313, 199), std::string(15, '0') + "\n");
  EXPECT_EQ(Art(313, 200, 320, 200), "00000000\n");  // nothing beyond the width
  // And: screen colour AND image colour, per pixel.
  FillBox(m, 0, 0, 639, 479, 12);
  PutImage(m, 300, 200, image, PutMode::kAnd);
  for (int x = 0; x < 13; ++x)
    for (int y = 0; y < 5; ++y)
      ASSERT_EQ(ReadPixel(m, 300 + x, 200 + y), ((x * 5 + y * 3) % 16) & 12);
  EXPECT_EQ(ReadPixel(m, 313, 200), 12);
  EXPECT_EQ(ReadPixel(m, 299, 204), 12);
}

TEST_F(ScreenTest, DigitImageInAndModeDarkensOnlyItsStrokes) {
  // An 8 x 10 image of a white cell with a black vertical stroke in column 3, held as the
  // sprite bank holds it (44 bytes).
  std::vector<uint8_t> digit = {8, 0, 10, 0};
  for (int r = 0; r < 10; ++r)
    for (int plane = 0; plane < 4; ++plane) digit.push_back(0xEF);
  ASSERT_EQ(digit.size(), 44u);
  FillBox(m, 0, 0, 639, 479, 15);
  PutPixel(m, 101, 52, 5);  // part of a picture under the label
  PutImage(m, 100, 50, digit.data(), PutMode::kAnd);
  EXPECT_EQ(Art(99, 50, 108, 51), "FFFF0FFFFF\nFFFF0FFFFF\n");
  EXPECT_EQ(ReadPixel(m, 101, 52), 5);
  EXPECT_EQ(CountColour(0), 10);
}

TEST_F(ScreenTest, ImagesPartlyOffTheSurfaceAreClipped) {
  FillBox(m, 0, 0, 639, 479, 9);
  const StoredImage image = CaptureImage(m, 0, 0, 19, 19);
  FillBox(m, 0, 0, 639, 479, 0);
  PutImage(m, 630, 470, image, PutMode::kCopy);
  PutImage(m, -10, -15, image, PutMode::kCopy);
  PutImage(m, INT_MAX, INT_MAX, image, PutMode::kCopy);
  EXPECT_EQ(CountColour(9), 10 * 10 + 10 * 5);
  EXPECT_EQ(ReadPixel(m, 639, 479), 9);
  EXPECT_EQ(ReadPixel(m, 9, 4), 9);
  EXPECT_EQ(ReadPixel(m, 10, 4), 0);
  EXPECT_EQ(m.screen.palette[0], 0);
  // A capture reaching past the edge keeps what is on the surface.
  const StoredImage edge = CaptureImage(m, 630, 470, 700, 500);
  EXPECT_EQ(edge[0] | edge[1] << 8, 10);
  EXPECT_EQ(edge[2] | edge[3] << 8, 10);
  EXPECT_EQ(CaptureImage(m, 700, 0, 800, 10), (StoredImage{0, 0, 0, 0}));
  // An image shorter than its size words claim is refused.
  StoredImage cut = image;
  cut.resize(cut.size() - 1);
  FillBox(m, 0, 0, 639, 479, 0);
  PutImage(m, 100, 100, cut, PutMode::kCopy);
  PutImage(m, 100, 100, StoredImage{1, 0}, PutMode::kCopy);
  PutImage(m, 100, 100, static_cast<const uint8_t*>(nullptr), PutMode::kCopy);
  EXPECT_EQ(CountColour(0), kScreenWidth * kScreenHeight);
}

// --- Keys and text ---

TEST_F(ScreenTest, ReadKeyGivesEnterAndEscAsSingleCharactersWithoutWaiting) {
  EXPECT_EQ(ReadKey(m), "");
  host.ScheduleKey(0, "\r");
  host.ScheduleKey(0, "\x1b");
  host.ScheduleKey(0, std::string("\0H", 2));
  host.ScheduleKey(5000, "a");
  EXPECT_EQ(ReadKey(m), std::string(1, 13));
  EXPECT_EQ(ReadKey(m), std::string(1, 27));
  EXPECT_EQ(ReadKey(m), std::string("\0H", 2));
  EXPECT_EQ(ReadKey(m), "");
  EXPECT_EQ(host.NowMicros(), 0);
  host.WaitUntil(5000);
  EXPECT_EQ(ReadKey(m), "a");
}

TEST(FormatField, FitsTheTextIntoTheField) {
  const std::string f = " \\          \\ ";
  const struct {
    const char* format;
    const char* text;
    const char* out;
  } cases[] = {
      {f.c_str(), "CAT", " CAT          "},
      {f.c_str(), "ELEPHANTS.DOT", " ELEPHANTS.DO "},
      {f.c_str(), "", "              "},
      {f.c_str(), "EXACTLY12CHR", " EXACTLY12CHR "},
      {"\\\\", "HELLO", "HE"},
      {"<\\ \\>", "HELLO", "<HEL>"},
      {"no field", "HELLO", "no field"},
      {"a\\b\\c", "X", "a\\b\\c"},  // a backslash pair with letters between is no field
      {"\\ \\-\\ \\", "HELLO", "HEL-"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatField(c.format, c.text), c.out) << c.format;
}

TEST_F(ScreenTest, PrintLineOnTheTextScreenGoesToTheTerminal) {
  SetTextMode(m);
  const uint64_t v = m.screen.version;
  PrintLine(m, "Not enough memory");
  PrintLine(m, "");
  EXPECT_EQ(host.text_lines(), (std::vector<std::string>{"Not enough memory", ""}));
  EXPECT_EQ(m.screen.text_row, 3);
  EXPECT_EQ(m.screen.version, v);
}

TEST_F(ScreenTest, PrintLineOnTheGraphicsScreenWritesWholeCells) {
  // Each cell becomes the white glyph on colour 0, whatever was under it: a message over the
  // white picture area stays readable. Nothing outside the written cells changes.
  for (int under : {15, 1}) {
    SCOPED_TRACE(under);
    FillBox(m, 0, 0, 639, 479, under);
    SetTextCursor(m, 3, 5);
    PrintLine(m, "AB");
    EXPECT_TRUE(host.text_lines().empty());
    EXPECT_EQ(m.screen.text_row, 4);
    EXPECT_EQ(m.screen.text_column, 1);
    int ink = 0;
    for (int k = 0; k < 2; ++k) {
      const uint8_t* glyph = FontGlyph(16, static_cast<uint8_t>('A' + k));
      for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 8; ++c) {
          const bool on = glyph[r] & (0x80 >> c);
          ink += on;
          ASSERT_EQ(ReadPixel(m, 32 + 8 * k + c, 32 + r), on ? 15 : 0);
        }
    }
    EXPECT_EQ(CountColour(0), 2 * 8 * 16 - ink);
    EXPECT_EQ(CountColour(under) + CountColour(0) + (under == 15 ? 0 : ink),
              kScreenWidth * kScreenHeight);
  }
  PrintLine(m, "A");
  EXPECT_EQ(Art(0, 48, 7, 63), Art(32, 32, 39, 47));  // next line, first column
  // Past the bottom row the text is simply not seen.
  SetTextCursor(m, 30, 1);
  PrintLine(m, "A");
  EXPECT_EQ(Art(0, 464, 7, 479), Art(32, 32, 39, 47));
  const int white = CountColour(15);
  const int black = CountColour(0);
  PrintLine(m, "AAAA");
  EXPECT_EQ(CountColour(15), white);
  EXPECT_EQ(CountColour(0), black);
  EXPECT_EQ(m.screen.text_row, 32);
}

TEST_F(ScreenTest, PrintLineWrapsAfterColumn80) {
  SetTextCursor(m, 1, 80);
  PrintLine(m, std::string(2, static_cast<char>(219)));
  EXPECT_EQ(Art(632, 0, 639, 15), Art(0, 16, 7, 31));
  EXPECT_EQ(ReadPixel(m, 0, 16), 15);
  EXPECT_EQ(ReadPixel(m, 8, 16), 0);
  EXPECT_EQ(m.screen.text_row, 3);
}

// --- Fonts ---

TEST(Font, FullBlockFillsTheCellAndLettersHaveInk) {
  for (int height : {8, 14, 16}) {
    const uint8_t* block = FontGlyph(height, 219);
    const uint8_t* space = FontGlyph(height, ' ');
    const uint8_t* a = FontGlyph(height, 'A');
    const uint8_t* b = FontGlyph(height, 'B');
    int ink_a = 0;
    for (int r = 0; r < height; ++r) {
      EXPECT_EQ(block[r], 0xFF) << height << " row " << r;
      EXPECT_EQ(space[r], 0) << height << " row " << r;
      ink_a += __builtin_popcount(a[r]);
    }
    EXPECT_GT(ink_a, 10) << height;
    EXPECT_NE(std::vector<uint8_t>(a, a + height), std::vector<uint8_t>(b, b + height));
    // Lower half block: exactly the bottom half of the cell.
    const uint8_t* lower = FontGlyph(height, 220);
    for (int r = 0; r < height; ++r) EXPECT_EQ(lower[r], r >= height / 2 ? 0xFF : 0) << height;
  }
}

TEST(Font, EveryCharacterHasAGlyphOfItsOwn) {
  // Codes 0, 32 and 255 are blank; every other code shows ink, and no two show the same, apart
  // from the box-drawing lines (179-218), whose double lines the fonts draw single.
  for (int height : {8, 14, 16}) {
    std::map<std::string, int> seen;
    for (int ch = 1; ch < 255; ++ch) {
      if (ch == ' ') continue;
      const uint8_t* g = FontGlyph(height, static_cast<uint8_t>(ch));
      std::vector<uint8_t> rows(g, g + height);
      EXPECT_NE(rows, std::vector<uint8_t>(height, 0)) << height << ": code " << ch;
      if (ch >= 179 && ch <= 218) continue;
      const auto [it, fresh] = seen.emplace(std::string(rows.begin(), rows.end()), ch);
      EXPECT_TRUE(fresh) << height << ": code " << ch << " looks like code " << it->second;
    }
    for (int ch : {0, 255})
      EXPECT_EQ(std::vector<uint8_t>(FontGlyph(height, static_cast<uint8_t>(ch)),
                                     FontGlyph(height, static_cast<uint8_t>(ch)) + height),
                std::vector<uint8_t>(height, 0));
  }
}

TEST_F(ScreenTest, TextCellsOfTheTallFontLandOnTheirPixels) {
  // "Ok" at row 15, column 48 in 8x16 cells: blocks in the background, then the letters in
  // exclusive-or with background XOR foreground.
  FillBox(m, 0, 0, 639, 479, 8);
  const int x = 8 * (48 - 1), y = 16 * (15 - 1);
  DrawGlyph(m, x, y, 219, 7, false, 16);
  DrawGlyph(m, x + 8, y, 219, 7, false, 16);
  DrawGlyph(m, x, y, 'O', 7 ^ 15, true, 16);
  DrawGlyph(m, x + 8, y, 'k', 7 ^ 15, true, 16);
  EXPECT_EQ(x, 376);
  EXPECT_EQ(y, 224);
  int white = 0;
  for (int py = 220; py < 244; ++py) {
    for (int px = 370; px < 398; ++px) {
      const int p = ReadPixel(m, px, py);
      if (px < 376 || px > 391 || py < 224 || py > 239) {
        ASSERT_EQ(p, 8) << px << "," << py;
      } else {
        const uint8_t* g = FontGlyph(16, px < 384 ? 'O' : 'k');
        const bool ink = g[py - 224] & (0x80 >> ((px - 376) % 8));
        ASSERT_EQ(p, ink ? 15 : 7) << px << "," << py;
        white += ink;
      }
    }
  }
  EXPECT_GT(white, 20);
  // 8-row and 14-row cells, and a glyph hanging off the edge of the surface.
  DrawGlyph(m, 0, 0, 219, 3, false, 8);
  DrawGlyph(m, 0, 100, 219, 3, false, 14);
  DrawGlyph(m, 636, 470, 219, 3, false, 16);
  DrawGlyph(m, -4, -4, 219, 3, false, 16);
  EXPECT_EQ(CountColour(3), 64 + 112 + 4 * 10 + 4 * 12 - 4 * 8);  // the last overlaps the first
}

}  // namespace
}  // namespace zz
