// The labels of the dots: numbers from the sprite bank's digits, letters from the 8x14 font.
#ifndef ZZ_PLAY_LABELS_H
#define ZZ_PLAY_LABELS_H

#include <string>

#include "platform/machine.h"
#include "ui/sprites.h"

namespace zz {

// The label of dot i (1 to 99) with its top left corner at (lx, ly): the letter 64 + i, five
// pixels further right from dot 10 on, when useLetters is set; otherwise its number.
void DrawDotLabel(Machine& m, const SpriteBank& sprites, int useLetters, int i, int lx, int ly);
// The digits of n, 8 pixels apart, drawn in and mode from (x, y).
void DrawNumberLabel(Machine& m, const SpriteBank& sprites, int n, int x, int y);
// The text in the 8x14 font from (x, y), each font pixel a scale x scale box in colour; clear
// pixels leave the screen as it is.
void DrawRomText(Machine& m, const std::string& text, int x, int y, int scale, int colour);

}  // namespace zz

#endif  // ZZ_PLAY_LABELS_H
