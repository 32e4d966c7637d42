/*
 * Draws the light grey controls out of boxes, lines and character cells, and runs the wait for a
 * window with a single button. Relief comes from paired dark grey and white lines, and swapping
 * their sides turns a raised frame into a sunken one. The wait loop uses those frames unfilled, so
 * the caption survives each change. Text and captions share the font height kept in the machine's
 * screen state, so a choice made by one call lasts into later ones.
 */
#include "ui/widgets.h"

#include <cstdint>

#include "platform/font.h"
#include "platform/mouse.h"
#include "platform/screen.h"

namespace zz {

namespace {

constexpr int kLightGrey = 7;
constexpr int kBlack = 0;
constexpr int kDarkGrey = 8;
constexpr int kWhite = 15;
constexpr uint8_t kFullBlock = 219;
constexpr int kTextColumns = 80;
constexpr int kCaptionCellWidth = 8;

}  // namespace

void DrawPanel(Machine& m, int x, int y, int w, int h) {
  FillBox(m, x, y, x + w, y + h, kLightGrey);
  DrawBox(m, x, y, x + w, y + h, kBlack);
  DrawLine(m, x + 5, y + 5, x + w - 5, y + 5, kDarkGrey);
  DrawLine(m, x + 5, y + 5, x + 5, y + h - 5, kDarkGrey);
  // The white lines start one pixel further in, at y + 6 and x + 6, so the dark lines keep the
  // corners they share.
  DrawLine(m, x + w - 5, y + 6, x + w - 5, y + h - 5, kWhite);
  DrawLine(m, x + 6, y + h - 5, x + w - 5, y + h - 5, kWhite);
}

void DrawRaisedFrame(Machine& m, int x, int y, int w, int h, int fill) {
  PointerHidden hidden(m);
  DrawBox(m, x, y, x + w, y + h, kDarkGrey);
  if (fill != 0) FillBox(m, x + 1, y + 1, x + w - 1, y + h - 1, kLightGrey);
  DrawLine(m, x + w - 1, y + 1, x + w - 1, y + h - 1, kDarkGrey);
  DrawLine(m, x + 1, y + h - 1, x + w - 1, y + h - 1, kDarkGrey);
  // The white lines stop at w - 2 and h - 2, leaving the top right and bottom left corners to the
  // shading drawn before them.
  DrawLine(m, x + 1, y + 1, x + w - 2, y + 1, kWhite);
  DrawLine(m, x + 1, y + 1, x + 1, y + h - 2, kWhite);
}

void DrawSunkenFrame(Machine& m, int x, int y, int w, int h, int fill, int fillColour) {
  PointerHidden hidden(m);
  DrawBox(m, x, y, x + w, y + h, kLightGrey);
  if (fill != 0) FillBox(m, x + 1, y + 1, x + w - 1, y + h - 1, fillColour);
  DrawLine(m, x + w - 1, y + 1, x + w - 1, y + h - 1, kWhite);
  DrawLine(m, x + 2, y + h - 1, x + w - 1, y + h - 1, kWhite);
  // Drawn after the white lines, so the dark edge takes the top right corner.
  DrawLine(m, x + 1, y + 1, x + w - 1, y + 1, kDarkGrey);
  DrawLine(m, x + 1, y + 1, x + 1, y + h - 1, kDarkGrey);
}

void DrawToolButtonUp(Machine& m, int x, int y) {
  // Any non-zero fill paints the whole face, so an icon has to be drawn after the button.
  DrawRaisedFrame(m, x, y, 44, 44, -1);
}

void DrawToolButtonDown(Machine& m, int x, int y) {
  DrawSunkenFrame(m, x, y, 44, 44, -1, 7);
}

void ShowIcon(Machine& m, const StoredImage& image, int x, int y) {
  PointerHidden hidden(m);
  PutImage(m, x, y, image, PutMode::kCopy);
}

void DrawText(Machine& m, const std::string& text, int row, int column, int foreground,
              int background, int font) {
  switch (font) {
    case 1:
      m.screen.font_height = 8;
      break;
    case 2:
      m.screen.font_height = 14;
      break;
    case 3:
      m.screen.font_height = 16;
      break;
    default:
      break;
  }
  const int height = m.screen.font_height;
  const int rows = kScreenHeight / height;
  // The characters run along the row and on into the next one past the last column, as the
  // video BIOS writes them; characters that would fall below the screen are left out instead
  // of scrolling the picture.
  auto cell_of = [&](size_t i, int& x, int& y) {
    // Zero-based cell counted from the row's first column: column 80 with i = 1 gives 80, which is
    // x = 0 one row down. The negative test is needed because -1 / 80 is 0 and would pass as a
    // valid row.
    const int64_t index = int64_t{column} - 1 + static_cast<int64_t>(i);
    const int64_t r = int64_t{row} - 1 + index / kTextColumns;
    if (index < 0 || r < 0 || r >= rows) return false;
    x = static_cast<int>(index % kTextColumns) * 8;
    y = static_cast<int>(r) * height;
    return true;
  };
  // The second pass combines this value with the block already drawn: for 15 on 7 it is 8, and 7 ^
  // 8 gives 15.
  const int mixed = (background ^ foreground) & 15;
  int x = 0;
  int y = 0;
  const size_t cells = static_cast<size_t>(GlyphCount(text));
  for (size_t i = 0; i < cells; ++i)
    if (cell_of(i, x, y)) DrawGlyph(m, x, y, kFullBlock, background & 15, false, height);
  size_t at = 0;
  for (size_t i = 0; i < cells; ++i) {
    // Read even for a cell that is left out, since this call moves `at` to the next character.
    const int glyph = NextGlyph(text, at);
    if (cell_of(i, x, y)) DrawGlyph(m, x, y, glyph, mixed, true, height);
  }
}

void WaitForTextButton(Machine& m, const TextButton& button) {
  constexpr int kWidth = 64;
  constexpr int kHeight = 22;
  constexpr int kEnterDelay = 100;  // how long Enter shows the button down
  const auto on_button = [&](int x, int y) {
    return x > button.hit_left && x < button.hit_right && y > button.hit_top &&
           y < button.hit_bottom;
  };
  bool held = false;
  bool done = false;
  while (!done) {
    int count = 0;
    int x = 0;
    int y = 0;
    MousePresses(m, count, x, y);
    // Presses are handled before releases, so a quick click seen in one pass still goes down and
    // up.
    if (count > 0 && on_button(x, y)) {
      DrawSunkenFrame(m, button.x, button.y, kWidth, kHeight, 0, 0);
      held = true;
    }
    MouseReleases(m, count, x, y);
    if (count > 0) {
      if (held) DrawRaisedFrame(m, button.x, button.y, kWidth, kHeight, 0);
      held = false;
      if (on_button(x, y)) done = true;
    }
    if (ReadKey(m) == "\r") {
      DrawSunkenFrame(m, button.x, button.y, kWidth, kHeight, 0, 0);
      LineDelay(m, kEnterDelay);
      DrawRaisedFrame(m, button.x, button.y, kWidth, kHeight, 0);
      done = true;
    }
  }
}

int CaptionCentre(int frame_x) {
  // The division drops the remainder: frame_x = 100 has its middle at 132 and gives 128.
  return (frame_x + 32) / kCaptionCellWidth * kCaptionCellWidth;
}

void DrawCaption(Machine& m, const std::string& caption, int row, int centre_x) {
  constexpr int kHeight = 16;
  constexpr int kForeground = 15;
  constexpr int kBackground = 7;
  m.screen.font_height = kHeight;
  const int cells = GlyphCount(caption);
  // Half a cell per character: around 128, two characters start at 120 and three at 116.
  const int left = centre_x - kCaptionCellWidth / 2 * cells;
  const int y = (row - 1) * kHeight;
  for (int i = 0; i < cells; ++i) {
    DrawGlyph(m, left + i * kCaptionCellWidth, y, kFullBlock, kBackground, false, kHeight);
  }
  size_t at = 0;
  for (int i = 0; i < cells; ++i) {
    DrawGlyph(m, left + i * kCaptionCellWidth, y, NextGlyph(caption, at), kForeground ^ kBackground,
              true, kHeight);
  }
}

}  // namespace zz
