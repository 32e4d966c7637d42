// The main screen's layout and the colours it is drawn in, shared by the game and the tools:
// the tool panel on the left, the picture area right of it, the dots, the colouring palette and
// the fonts that text is written in.
#ifndef ZZ_UI_LAYOUT_H
#define ZZ_UI_LAYOUT_H

namespace zz {

// The picture area, right of the tool panel (x 0 to 99), all of the screen's height.
constexpr int kPictureAreaLeft = 100;
constexpr int kPictureAreaRight = 639;
constexpr int kPictureAreaBottom = 479;
constexpr int kPaperColour = 15;  // the picture area's white

// The labels button of the tool panel: its frame's corner and its icon at rest while it shows
// numbers.
constexpr int kLabelsButtonX = 27;
constexpr int kLabelsButtonY = 210;
constexpr int kNumbersIconX = 35;
constexpr int kNumbersIconY = 215;

// A dot is a disc of this radius around its centre; an unjoined dot is light red.
constexpr int kDotRadius = 3;
constexpr int kUnjoinedDotColour = 12;

// The colouring palette: a panel from this row down, two rows of seven buttons, column i's
// button at x = kSwatchButtonLeft + kSwatchButtonStep x i, and a swatch inside each from
// x = kSwatchLeft + kSwatchButtonStep x i to kSwatchRight + kSwatchButtonStep x i.
constexpr int kPaletteTop = 368;
constexpr int kSwatchColumns = 7;
constexpr int kSwatchButtonLeft = 120;
constexpr int kSwatchButtonStep = 75;
constexpr int kSwatchButtonY[2] = {377, 427};
constexpr int kSwatchLeft = 126;
constexpr int kSwatchRight = 158;
constexpr int kSwatchTop[2] = {382, 432};
constexpr int kSwatchBottom[2] = {415, 465};

// The font numbers DrawText takes: the 8x8, 8x14 and 8x16 fonts of the video BIOS.
constexpr int kFontNumber8x8 = 1;
constexpr int kFontNumber8x14 = 2;
constexpr int kFontNumber8x16 = 3;

}  // namespace zz

#endif  // ZZ_UI_LAYOUT_H
