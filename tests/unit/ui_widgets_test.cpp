/*
 * Draws frames, tool buttons, panels, text and icons on a headless machine and checks the
 * resulting pixels. A test first covers the screen with one paper colour, draws, and then reads
 * pixels back in two ways: single points or small hex pictures for what must be there, and a count
 * of changed pixels for what must have stayed untouched. The screen, its font height and the
 * pointer counter live in the machine that the fixture owns, so they carry over between draws
 * within a test, and loops over cases repaint or reset what they depend on.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "platform/font.h"
#include "platform/host/headless/headless_host.h"
#include "platform/machine.h"
#include "platform/mouse.h"
#include "platform/screen.h"
#include "ui/sprites.h"
#include "ui/widgets.h"

namespace zz {
namespace {

class WidgetsTest : public ::testing::Test {
 protected:
  // Graphics mode is set here because the tests paint and read pixels from their first line; each
  // test gets a fresh fixture, so no screen state passes from one test to another.
  WidgetsTest() : m(host) {
    host.Attach(m);
    SetGraphicsMode(m);
  }

  // Fills the whole screen with one colour, so that every drawn pixel stands out.
  void Paper(int colour) { FillBox(m, 0, 0, kScreenWidth - 1, kScreenHeight - 1, colour); }

  // The pixels of a rectangle as text, one hex digit per pixel, rows separated by '\n'.
  std::string Art(int x1, int y1, int x2, int y2) const {
    // Both corners are included and the last row also ends in '\n': (0,0)-(7,6) gives 7 lines of 8
    // digits. A pixel value indexes the digit string, so it has to lie in 0 to 15.
    std::string out;
    for (int y = y1; y <= y2; ++y) {
      for (int x = x1; x <= x2; ++x) out += "0123456789ABCDEF"[ReadPixel(m, x, y)];
      out += '\n';
    }
    return out;
  }

  // Pixels that differ from `colour` outside the rectangle.
  int ChangedOutside(int colour, int x1, int y1, int x2, int y2) const {
    // The rectangle's edges count as inside. With x2 = y2 = -1 no pixel is inside, so the whole
    // screen is checked. A stray pixel of the paper colour itself goes unnoticed, which is why the
    // paper is best a colour the widget does not use.
    int n = 0;
    for (int y = 0; y < kScreenHeight; ++y)
      for (int x = 0; x < kScreenWidth; ++x)
        if ((x < x1 || x > x2 || y < y1 || y > y2) && ReadPixel(m, x, y) != colour) ++n;
    return n;
  }

  // Declared before the machine, since members are constructed in this order and the machine is
  // built from the host.
  HeadlessHost host;
  Machine m;
};

TEST_F(WidgetsTest, RaisedToolButtonCoversItsFrameLitTopLeftAndShadedBottomRight) {
  Paper(4);
  // Width and height are distances to the far edge, not pixel counts: 27 + 44 = 71 and 45 + 44 =
  // 89, so the button covers 45 by 45 pixels.
  DrawRaisedFrame(m, 27, 45, 44, 44, -1);
  EXPECT_EQ(ChangedOutside(4, 27, 45, 71, 89), 0);
  // The two corners where a lit edge meets a shaded one belong to the shade, so the white lines
  // stop one pixel short of them.
  EXPECT_EQ(ReadPixel(m, 70, 46), 8);  // top-right inner pixel
  EXPECT_EQ(ReadPixel(m, 28, 88), 8);  // bottom-left inner pixel
  EXPECT_EQ(ReadPixel(m, 28, 46), 15);
  EXPECT_EQ(ReadPixel(m, 27, 45), 8);
  EXPECT_EQ(ReadPixel(m, 71, 89), 8);
  EXPECT_EQ(ReadPixel(m, 50, 70), 7);  // filled face
}

TEST_F(WidgetsTest, FramesArePixelExact) {
  struct Case {
    const char* name;
    std::function<void(Machine&)> draw;
    const char* art;  // (0,0)-(7,6): a frame at (1,1) of width 5 and height 4
  };
  // A frame of width 5 and height 4 at (1,1) covers x 1 to 6 and y 1 to 5, which leaves just two
  // inside pixels, (3,3) and (4,3). They tell a fill of -1 from 0, which keeps the paper's 4. The
  // outer ring of 4s shows that nothing spills over.
  const Case cases[] = {
      {"raised, filled", [](Machine& mm) { DrawRaisedFrame(mm, 1, 1, 5, 4, -1); },
       "44444444\n"
       "48888884\n"
       "48FFF884\n"
       "48F77884\n"
       "48888884\n"
       "48888884\n"
       "44444444\n"},
      {"raised, inside kept", [](Machine& mm) { DrawRaisedFrame(mm, 1, 1, 5, 4, 0); },
       "44444444\n"
       "48888884\n"
       "48FFF884\n"
       "48F44884\n"
       "48888884\n"
       "48888884\n"
       "44444444\n"},
      {"sunken, filled blue", [](Machine& mm) { DrawSunkenFrame(mm, 1, 1, 5, 4, -1, 1); },
       "44444444\n"
       "47777774\n"
       "47888874\n"
       "47811F74\n"
       "478FFF74\n"
       "47777774\n"
       "44444444\n"},
      {"sunken, inside kept", [](Machine& mm) { DrawSunkenFrame(mm, 1, 1, 5, 4, 0, 1); },
       "44444444\n"
       "47777774\n"
       "47888874\n"
       "47844F74\n"
       "478FFF74\n"
       "47777774\n"
       "44444444\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Repainted for each case, or an "inside kept" frame would show the fill of the case before
    // it.
    Paper(4);
    c.draw(m);
    EXPECT_EQ(Art(0, 0, 7, 6), c.art);
  }
}

TEST_F(WidgetsTest, PressedToolButtonIsSunkenWithALightGreyFace) {
  Paper(4);
  DrawToolButtonDown(m, 27, 45);
  // The same extent as the raised button, so either state drawn over the other covers it
  // completely.
  EXPECT_EQ(ChangedOutside(4, 27, 45, 71, 89), 0);
  EXPECT_EQ(ReadPixel(m, 27, 45), 7);
  EXPECT_EQ(ReadPixel(m, 71, 89), 7);
  EXPECT_EQ(ReadPixel(m, 70, 46), 8);  // top-right inner pixel
  EXPECT_EQ(ReadPixel(m, 28, 88), 8);  // bottom-left inner pixel
  EXPECT_EQ(ReadPixel(m, 70, 88), 15);
  EXPECT_EQ(ReadPixel(m, 29, 88), 15);
  EXPECT_EQ(ReadPixel(m, 50, 70), 7);
}

TEST_F(WidgetsTest, ToolPanelHasABlackBorderAndAGrooveFivePixelsInside) {
  Paper(15);
  DrawPanel(m, 0, 0, 99, 479);
  EXPECT_EQ(ChangedOutside(15, 0, 0, 99, 479), 0);
  for (int y = 0; y < 480; ++y) {
    ASSERT_EQ(ReadPixel(m, 0, y), 0) << y;
    ASSERT_EQ(ReadPixel(m, 99, y), 0) << y;
  }
  // ASSERT rather than EXPECT in these loops ends the test at the first wrong pixel instead of
  // reporting hundreds.
  for (int x = 0; x < 100; ++x) {
    ASSERT_EQ(ReadPixel(m, x, 0), 0) << x;
    ASSERT_EQ(ReadPixel(m, x, 479), 0) << x;
  }
  for (int y = 5; y <= 474; ++y) ASSERT_EQ(ReadPixel(m, 5, y), 8) << y;
  for (int x = 5; x <= 94; ++x) ASSERT_EQ(ReadPixel(m, x, 5), 8) << x;
  // The light lines start at 6, not 5: the corners (94,5) and (5,474) belong to the dark lines
  // checked above.
  for (int y = 6; y <= 474; ++y) ASSERT_EQ(ReadPixel(m, 94, y), 15) << y;
  for (int x = 6; x <= 94; ++x) ASSERT_EQ(ReadPixel(m, x, 474), 15) << x;
  // Light grey between the border and the groove and inside the groove.
  EXPECT_EQ(Art(0, 0, 7, 7),
            "00000000\n"
            "07777777\n"
            "07777777\n"
            "07777777\n"
            "07777777\n"
            "07777888\n"
            "07777877\n"
            "07777877\n");
  EXPECT_EQ(ReadPixel(m, 50, 240), 7);
  EXPECT_EQ(ReadPixel(m, 95, 475), 7);
}

TEST_F(WidgetsTest, TextIsTheForegroundOnCellsOfTheBackground) {
  Paper(1);
  // Kept to show that drawing text at a given cell leaves the screen's own text position alone.
  const int row = m.screen.text_row;
  const int column = m.screen.text_column;
  DrawText(m, "Ok", 15, 48, 15, 7, 3);
  // Rows and columns count from 1, so column 48 starts at x = 8 * 47 = 376 and row 15 at y = 16 *
  // 14 = 224; two cells end at 391 and 239.
  EXPECT_EQ(ChangedOutside(1, 376, 224, 391, 239), 0);
  const std::string text = "Ok";
  for (int i = 0; i < 2; ++i) {
    // A glyph is one byte per pixel row with the leftmost pixel in the top bit, hence 0x80 >> c.
    const uint8_t* glyph = FontGlyph(16, static_cast<uint8_t>(text[i]));
    for (int r = 0; r < 16; ++r)
      for (int c = 0; c < 8; ++c)
        ASSERT_EQ(ReadPixel(m, 376 + 8 * i + c, 224 + r), (glyph[r] & (0x80 >> c)) ? 15 : 7)
            << text[i] << " row " << r << " column " << c;
  }
  EXPECT_EQ(m.screen.text_row, row);
  EXPECT_EQ(m.screen.text_column, column);
}

TEST_F(WidgetsTest, TextColoursMixByExclusiveOrIntoTheForeground) {
  struct Case {
    int foreground;
    int background;
  };
  // The requested foreground must come out whatever lies under it: a bare exclusive or of 12 with
  // 15 would leave 3, and of 0 with 7 would leave 7. With 9 on 9 the cell is solid.
  const Case cases[] = {{0, 7}, {0, 14}, {12, 15}, {9, 9}, {15, 0}};
  const uint8_t* glyph = FontGlyph(16, 'W');
  for (const Case& c : cases) {
    SCOPED_TRACE(c.foreground);
    Paper(2);
    DrawText(m, "W", 1, 1, c.foreground, c.background, 3);
    for (int r = 0; r < 16; ++r)
      for (int col = 0; col < 8; ++col)
        ASSERT_EQ(ReadPixel(m, col, r), (glyph[r] & (0x80 >> col)) ? c.foreground : c.background)
            << "row " << r;
    EXPECT_EQ(ChangedOutside(2, 0, 0, 7, 15), 0);
  }
}

TEST_F(WidgetsTest, FontNumberSelectsTheCellHeightAndOtherNumbersKeepTheLast) {
  struct Case {
    int font;
    int height;  // cell height in force afterwards
  };
  // The order matters, because an unknown number keeps the height of the case before it: 0 follows
  // 1 and stays at 8, 7 follows 2 and stays at 14, -1 follows 3 and stays at 16.
  const Case cases[] = {{1, 8}, {0, 8}, {2, 14}, {7, 14}, {3, 16}, {-1, 16}, {1, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.font);
    Paper(1);
    DrawText(m, "H", 3, 2, 14, 4, c.font);
    EXPECT_EQ(m.screen.font_height, c.height);
    // Row 3 of cells starts 2 cell heights down; the glyph is drawn from that font.
    const int top = 2 * c.height;
    EXPECT_EQ(ChangedOutside(1, 8, top, 15, top + c.height - 1), 0);
    const uint8_t* glyph = FontGlyph(c.height, 'H');
    for (int r = 0; r < c.height; ++r)
      for (int col = 0; col < 8; ++col)
        ASSERT_EQ(ReadPixel(m, 8 + col, top + r), (glyph[r] & (0x80 >> col)) ? 14 : 4)
            << "row " << r;
  }
}

TEST_F(WidgetsTest, EmptyTextDrawsNothing) {
  Paper(3);
  DrawText(m, "", 15, 48, 15, 7, 3);
  EXPECT_EQ(ChangedOutside(3, 0, 0, -1, -1), 0);
}

TEST_F(WidgetsTest, TextPastTheLastColumnGoesOnTheNextRowAndStopsAtTheBottom) {
  Paper(1);
  DrawText(m, "ABC", 29, 79, 15, 4, 3);  // A and B on row 29, C at the start of row 30
  // C's cell lies outside the rectangle and all its 8 * 16 = 128 pixels differ from the paper, so
  // exactly that many are subtracted.
  EXPECT_EQ(ChangedOutside(1, 624, 448, 639, 463) - 8 * 16, 0);
  EXPECT_EQ(ReadPixel(m, 0, 464), 4);
  EXPECT_EQ(ReadPixel(m, 7, 479), 4);
  EXPECT_EQ(ReadPixel(m, 8, 464), 1);
  Paper(1);
  DrawText(m, "AB", 30, 80, 15, 4, 3);  // B would be below the screen
  EXPECT_EQ(ChangedOutside(1, 632, 464, 639, 479), 0);
  EXPECT_EQ(ReadPixel(m, 632, 464), 4);
  Paper(1);
  // Neither position touches the screen, so both draws share one paper and one check.
  DrawText(m, "Far off", 200, 1, 15, 4, 3);
  DrawText(m, "Far off", -3, -40, 15, 4, 3);
  EXPECT_EQ(ChangedOutside(1, 0, 0, -1, -1), 0);
}

TEST_F(WidgetsTest, IconLandsWithItsTopLeftCornerAtThePosition) {
  SpriteBank bank;
  FillSpriteBank(bank);
  Paper(4);
  DrawToolButtonUp(m, 27, 395);
  ShowIcon(m, bank.iconQuit, 32, 400);
  // The corners are inclusive, so 35 by 35 pixels are compared with the bank's image; the icon
  // sits 5 pixels inside the button on every side.
  EXPECT_EQ(CaptureImage(m, 32, 400, 66, 434), bank.iconQuit);
  EXPECT_EQ(ReadPixel(m, 31, 400), 7);  // button face just left of the icon
  EXPECT_EQ(ReadPixel(m, 28, 396), 15);
  EXPECT_EQ(ChangedOutside(4, 27, 395, 71, 439), 0);
}

// Operations that hide the pointer themselves show it again; those that leave it to their caller
// never show a pointer the caller keeps hidden.
TEST_F(WidgetsTest, PointerCounterIsBalancedByEveryOperation) {
  // Outlives the cases below, one of which holds a reference to it.
  SpriteBank bank;
  FillSpriteBank(bank);
  struct Case {
    const char* name;
    std::function<void(Machine&)> draw;
  };
  const Case cases[] = {
      {"DrawPanel", [](Machine& mm) { DrawPanel(mm, 200, 100, 300, 200); }},
      {"DrawRaisedFrame", [](Machine& mm) { DrawRaisedFrame(mm, 287, 268, 64, 22, -1); }},
      {"DrawSunkenFrame", [](Machine& mm) { DrawSunkenFrame(mm, 287, 268, 64, 22, 0, 7); }},
      {"DrawToolButtonUp", [](Machine& mm) { DrawToolButtonUp(mm, 27, 45); }},
      {"DrawToolButtonDown", [](Machine& mm) { DrawToolButtonDown(mm, 27, 45); }},
      {"ShowIcon", [&bank](Machine& mm) { ShowIcon(mm, bank.iconHint, 38, 107); }},
      {"DrawText", [](Machine& mm) { DrawText(mm, "Ok", 15, 48, 0, 7, 3); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int counter : {0, -1, -3}) {
      // Set anew before each draw, so an imbalance in one operation cannot carry into the next.
      // Starting from three values also catches an operation that forces the counter to a fixed
      // number instead of returning it to where it was.
      m.mouse.counter = counter;
      c.draw(m);
      EXPECT_EQ(m.mouse.counter, counter);
    }
  }
}

}  // namespace
}  // namespace zz
