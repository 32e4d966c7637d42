// The printout of an ESC/P byte stream as a 9-pin dot-matrix printer puts it on paper: the
// pages as bitmaps at 360 dots per inch, ready for the PDF and PNG writers.
#ifndef ZZ_PLATFORM_PRINTING_ESCP_RENDER_H
#define ZZ_PLATFORM_PRINTING_ESCP_RENDER_H

#include <cstdint>
#include <string>
#include <vector>

namespace zz::printing {

enum class Paper { kA4, kLetter };

// Resolution of a rendered page: 3 pixels a 1/120-inch graphics column, 5 pixels between pins
// (1/72 inch); paper feed in 1/216 inch is rounded to the nearest pixel row.
constexpr int kPageDpi = 360;

// The printer's line: 8 inches of 120 columns each, centred on the sheet.
constexpr int kLineColumns = 960;
// The first line feed starts this far below the top edge of the sheet, in 1/216 inch.
constexpr int kTopMarginUnits = 54;

// A stream cannot make more sheets than this; what would go on later sheets is dropped.
constexpr int kMaxPages = 16;

// One sheet, one bit a pixel (the first pixel of a row in the top bit of its first byte): 1
// where a dot inked it.
struct PrintedPage {
  int width = 0;
  int height = 0;
  int stride = 0;             // bytes a row
  std::vector<uint8_t> bits;  // rows top to bottom
  bool InkAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return false;
    const size_t at =
        static_cast<size_t>(y) * static_cast<size_t>(stride) + static_cast<size_t>(x / 8);
    return (bits[at] & (0x80 >> (x % 8))) != 0;
  }
};

// Size of a sheet in pixels at kPageDpi, and in PDF points (1/72 inch).
void PaperPixels(Paper paper, int& width, int& height);
void PaperPoints(Paper paper, double& width, double& height);

// Where the printer puts things on the sheet, in page pixels: the left edge of graphics column
// `column` and the top row of the dot that a pin fires `units` (1/216 inch) below the top edge.
int ColumnLeftPixel(Paper paper, int column);
int UnitsTopPixel(int units);

// Interprets the stream: ESC 3 n, ESC 2, ESC 0, ESC 1, ESC A n, ESC J n, ESC @, the 8-pin bit
// images ESC K, L, Y, Z and ESC * (24-pin data is skipped), CR, LF, FF. Other bytes move
// nothing and print nothing. A form feed ends a sheet; the sheet in progress at the end of the
// stream is kept when anything moved or printed on it. Dots off the sheet are dropped.
std::vector<PrintedPage> RenderEscp(const std::vector<uint8_t>& stream, Paper paper);

// The paper of the user's locale: Letter for the Americas that use it, A4 elsewhere. `width_mm`
// is what `locale width` says (in mm, "" when unknown), `locale_name` the LC_PAPER or LANG value.
Paper PaperForLocale(const std::string& width_mm, const std::string& locale_name);

}  // namespace zz::printing

#endif  // ZZ_PLATFORM_PRINTING_ESCP_RENDER_H
