// Printing the picture area on the dot-matrix printer of the first parallel port, as 8-dot
// bit-image bands, with a small window that shows the progress and lets Esc stop the print.
#ifndef ZZ_PRINT_PRINT_H
#define ZZ_PRINT_PRINT_H

#include <array>
#include <cstdint>

#include "app/game.h"

namespace zz {

// One line buffer: 960 bit-image columns; index x holds screen column x (100 to 639).
constexpr int kPrintColumns = 960;
using LineBuffer = std::array<uint8_t, kPrintColumns>;

// Bands of 8 screen rows from y = 0: rows 0 to 367 are printed.
constexpr int kPrintBands = 46;

// Fills `line` with the band of rows y to y + 7: bit 7 for row y down to bit 0 for row y + 7,
// set where the pixel is black or, while the dots are still being joined, light red.
void FillLineBuffer(const Game& g, int y, LineBuffer& line);

// Prints the picture area: checks the printer, opens the progress window, sends the bands, and
// puts the screen back. Problems are told in the alert box.
void PrintPicture(Game& g);

}  // namespace zz

#endif  // ZZ_PRINT_PRINT_H
