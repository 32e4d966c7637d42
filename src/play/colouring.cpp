#include "play/colouring.h"

#include "app/game.h"
#include "platform/mouse.h"
#include "platform/screen.h"
#include "ui/layout.h"
#include "ui/widgets.h"

namespace zz {

namespace {

// Colour 7 is the panels' grey and 0 the picture's lines: neither is offered.
constexpr int kSwatchColour[2][kSwatchColumns] = {{1, 2, 3, 4, 5, 6, 8},
                                                  {9, 10, 11, 12, 13, 14, 15}};

int ButtonX(int column) {
  return kSwatchButtonLeft + kSwatchButtonStep * column;
}

// The swatch inside a palette button, as a click redraws it: one row lower at its top than the
// swatches of the set-up.
void DrawSwatchInButton(Machine& m, int x, int y, int colour) {
  DrawBox(m, x + 6, y + 6, x + 38, y + 38, 0);
  FillBox(m, x + 7, y + 7, x + 37, y + 37, colour);
}

}  // namespace

void EnterColouring(Game& g) {
  Machine& m = g.m;
  g.colouringMode = -1;
  g.paintColour = 1;
  MouseHide(m);
  // Its right and bottom edges fall just off the screen.
  DrawPanel(m, kPictureAreaLeft, kPaletteTop, 540, 114);
  for (int i = 0; i < kSwatchColumns; ++i) {
    DrawToolButtonUp(m, ButtonX(i), kSwatchButtonY[0]);
    DrawToolButtonUp(m, ButtonX(i), kSwatchButtonY[1]);
  }
  g.paletteMarkerX = ButtonX(0);
  g.paletteMarkerY = kSwatchButtonY[0];
  DrawToolButtonDown(m, g.paletteMarkerX, g.paletteMarkerY);
  for (int row = 0; row < 2; ++row) {
    const int y0 = kSwatchTop[row];
    for (int i = 0; i < kSwatchColumns; ++i) {
      const int left = kSwatchLeft + kSwatchButtonStep * i;
      const int right = kSwatchRight + kSwatchButtonStep * i;
      DrawBox(m, left, y0, right, y0 + 33, 0);
      FillBox(m, left + 1, y0 + 1, right - 1, y0 + 32, kSwatchColour[row][i]);
    }
  }
  MouseShow(m);
}

void ColouringClick(Game& g, int x, int y) {
  Machine& m = g.m;
  if (y < kPaletteTop) {
    PointerHidden hidden(m);
    FloodFill(m, x, y, g.paintColour, 0);
    return;
  }
  for (int row = 0; row < 2; ++row) {
    if (y < kSwatchTop[row] || y > kSwatchBottom[row]) continue;
    for (int i = 0; i < kSwatchColumns; ++i) {
      if (x < kSwatchLeft + kSwatchButtonStep * i || x > kSwatchRight + kSwatchButtonStep * i)
        continue;
      // Also a click on the chosen swatch redraws both buttons.
      const int ox = g.paletteMarkerX;
      const int oy = g.paletteMarkerY;
      const int oc = g.paintColour;
      g.paintColour = kSwatchColour[row][i];
      g.paletteMarkerX = ButtonX(i);
      g.paletteMarkerY = kSwatchButtonY[row];
      PointerHidden hidden(m);
      DrawToolButtonUp(m, ox, oy);
      DrawSwatchInButton(m, ox, oy, oc);
      DrawToolButtonDown(m, g.paletteMarkerX, g.paletteMarkerY);
      DrawSwatchInButton(m, g.paletteMarkerX, g.paletteMarkerY, g.paintColour);
      return;
    }
  }
}

}  // namespace zz
