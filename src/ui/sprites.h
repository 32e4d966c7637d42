// The sprite bank and the palette: the fixed pictures the game draws from its own data (tool
// and alert icons, the digits of the dot numbers, the frames of the walking figure) and the 16
// colours of the screen.
#ifndef ZZ_UI_SPRITES_H
#define ZZ_UI_SPRITES_H

#include <array>
#include <cstdint>

#include "platform/machine.h"
#include "platform/screen.h"

namespace zz {

// EGA colour of each palette entry, from entry 0. Entry 6 is 20 (brown), not 6 (dark yellow).
constexpr std::array<uint8_t, 16> kPaletteValues{0,  1,  2,  3,  4,  5,  20, 7,
                                                 56, 57, 58, 59, 60, 61, 62, 63};

// Width and height of each picture in the bank.
constexpr int kDigitWidth = 8;
constexpr int kDigitHeight = 10;
constexpr int kFigureWidth = 23;
constexpr int kFigureHeight = 44;
constexpr int kFigureFrames = 4;

struct SpriteBank {
  StoredImage iconNewPicture;  // 23 x 31: a filing cabinet with an open drawer of files
  StoredImage iconHint;        // 21 x 32: a yellow question mark
  StoredImage iconPrint;       // 32 x 26: a printer with a sheet
  StoredImage iconNumbers;     // 27 x 34: the digits 2, 1, 3
  StoredImage iconLetters;     // 32 x 34: the letters B, A, C
  StoredImage iconQuit;        // 35 x 35: a stop sign
  StoredImage iconAlert;       // 7 x 32: an exclamation mark
  std::array<StoredImage, 10> digitImages;  // 8 x 10: black digits on white, drawn in and mode
  std::array<StoredImage, kFigureFrames> walkingFigure;  // 23 x 44: a walking child on white
};

// Builds every picture of the bank from the built-in data, in the order the start-up fills
// them: the six tool icons, the alert icon, the digits 0 to 9, then the walking figure.
void FillSpriteBank(SpriteBank& bank);
// Sets palette entries 0 to 15 to kPaletteValues.
void ApplyPalette(Machine& m);

}  // namespace zz

#endif  // ZZ_UI_SPRITES_H
