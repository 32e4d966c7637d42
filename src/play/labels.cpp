/*
 * Draws a dot's label by one of two routes: letters are painted pixel by pixel from font glyphs,
 * numbers are stamped from digit sprites.
 */
#include "play/labels.h"

#include "platform/font.h"
#include "platform/screen.h"

namespace zz {

namespace {
constexpr int kRomFontHeight = 14;
}  // namespace

void DrawDotLabel(Machine& m, const SpriteBank& sprites, int useLetters, int i, int lx, int ly) {
  if (useLetters) {
    // Two-digit numbers are wider than a letter, so the letters of later dots sit further in.
    if (i >= 10) lx += 5;
    // StartPicture switches to numbers above 26 dots, so its letters stay within A to Z; dot 10
    // gives 74, J.
    DrawRomText(m, std::string(1, static_cast<char>(64 + i)), lx, ly, 1, 0);
    return;
  }
  DrawNumberLabel(m, sprites, i, lx, ly);
}

void DrawNumberLabel(Machine& m, const SpriteBank& sprites, int n, int x, int y) {
  std::string text = NumberText(n);
  text.erase(0, text.find_first_not_of(' '));
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      PutImage(m, x, y, sprites.digitImages[static_cast<size_t>(c - '0')], PutMode::kAnd);
    }
    // A character without a digit image still takes up its 8 pixels.
    x += 8;
  }
}

void DrawRomText(Machine& m, const std::string& text, int x, int y, int scale, int colour) {
  size_t at = 0;
  // NextGlyph moves at forward, while k counts glyphs for the column.
  for (int k = 0; at < text.size(); ++k) {
    const int left = x + 8 * k * scale;
    const uint8_t* glyph = FontGlyph(kRomFontHeight, NextGlyph(text, at));
    for (int row = 0; row < kRomFontHeight; ++row) {
      for (int col = 0; col < 8; ++col) {
        // Bit 7 is the leftmost pixel.
        if (!(glyph[row] & (0x80 >> col))) continue;
        FillBox(m, left + scale * col, y + scale * row, left + scale * (col + 1) - 1,
                y + scale * (row + 1) - 1, colour);
      }
    }
  }
}

}  // namespace zz
