#include "platform/printing/escp_render.h"
#include "platform/text.h"

#include <cctype>

namespace zz::printing {
namespace {

// Horizontal positions are kept in 1/720 inch, which every graphics density divides.
constexpr int kUnitsPerInchX = 720;
// Vertical positions are kept in 1/216 inch, the finest paper feed.
constexpr int kUnitsPerInchY = 216;
// Pins of the print head are 1/72 inch apart.
constexpr int kPinPitchUnits = kUnitsPerInchY / 72;
constexpr int kDefaultSpacingUnits = kUnitsPerInchY / 6;
// Positions beyond these are as good as off the sheet: they stay there, so no count overflows.
constexpr int kFarUnitsX = 100 * kUnitsPerInchX;
constexpr int kFarUnitsY = 100 * kUnitsPerInchY;
// A dot is 1/72 inch across.
constexpr int kDotPixels = kPageDpi / 72;

constexpr uint8_t kEsc = 0x1B;
constexpr uint8_t kCr = 0x0D;
constexpr uint8_t kLf = 0x0A;
constexpr uint8_t kFf = 0x0C;

// Columns an inch of the ESC * densities 0 to 7.
constexpr int kStarDensity[8] = {60, 120, 120, 240, 80, 72, 90, 144};

// Commands followed by one parameter byte, which is skipped with them.
constexpr const char* kOneParameter = "!-+/AJCNQRSUWaiIjklpqrstwxM~";

int Clamp(int value, int far) {
  return value < 0 ? 0 : (value > far ? far : value);
}

struct Printer {
  Paper paper = Paper::kA4;
  int page_width = 0;
  int page_height = 0;
  int left_pixel = 0;
  int x_units = 0;  // 1/720 inch from the start of the line
  int y_units = kTopMarginUnits;
  int spacing_units = kDefaultSpacingUnits;
  bool sheet_used = false;  // something moved or printed since the sheet began
  PrintedPage sheet;
  std::vector<PrintedPage> pages;
};

void SetPixel(PrintedPage& page, int x, int y) {
  if (x < 0 || y < 0 || x >= page.width || y >= page.height) return;
  page.bits[static_cast<size_t>(y) * static_cast<size_t>(page.stride) +
            static_cast<size_t>(x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8));
}

PrintedPage BlankSheet(const Printer& p) {
  PrintedPage page;
  page.width = p.page_width;
  page.height = p.page_height;
  page.stride = (p.page_width + 7) / 8;
  page.bits.assign(static_cast<size_t>(page.stride) * static_cast<size_t>(page.height), 0);
  return page;
}

// A round dot of 1/72 inch: the 5 x 5 pixel square without its corners.
void Dot(Printer& p, int centre_x, int top_y) {
  if (p.sheet.bits.empty()) p.sheet = BlankSheet(p);
  for (int dy = 0; dy < kDotPixels; ++dy) {
    for (int dx = -2; dx <= 2; ++dx) {
      const bool corner = (dy == 0 || dy == kDotPixels - 1) && (dx == -2 || dx == 2);
      if (!corner) SetPixel(p.sheet, centre_x + dx, top_y + dy);
    }
  }
}

void EjectSheet(Printer& p) {
  if (static_cast<int>(p.pages.size()) < kMaxPages) {
    if (p.sheet.bits.empty()) p.sheet = BlankSheet(p);
    p.pages.push_back(std::move(p.sheet));
  }
  p.sheet = PrintedPage{};
  p.x_units = 0;
  p.y_units = kTopMarginUnits;
  p.sheet_used = false;
}

// One 8-pin column: the top bit fires the top pin.
void Column(Printer& p, uint8_t pins, int column_units) {
  if (pins != 0 && static_cast<int>(p.pages.size()) < kMaxPages) {
    // The dot sits in the middle of its column.
    const int centre_x = p.left_pixel + (p.x_units + column_units / 2) * kPageDpi / kUnitsPerInchX;
    for (int pin = 0; pin < 8; ++pin) {
      if (pins & (0x80 >> pin)) Dot(p, centre_x, UnitsTopPixel(p.y_units + pin * kPinPitchUnits));
    }
    p.sheet_used = true;
  }
  p.x_units = Clamp(p.x_units + column_units, kFarUnitsX);
}

// Bit image of `columns` columns at `density` columns an inch, starting at stream[at]; returns
// the index after it.
size_t BitImage(Printer& p, const std::vector<uint8_t>& stream, size_t at, size_t columns,
                int density) {
  const int column_units = kUnitsPerInchX / density;
  size_t k = 0;
  for (; k < columns && at + k < stream.size(); ++k) Column(p, stream[at + k], column_units);
  return at + k;
}

size_t Count(const std::vector<uint8_t>& stream, size_t at) {
  const size_t low = at < stream.size() ? stream[at] : 0;
  const size_t high = at + 1 < stream.size() ? stream[at + 1] : 0;
  return low + 256 * high;
}

// The escape sequence whose command byte is stream[at]; returns the index after it.
size_t Escape(Printer& p, const std::vector<uint8_t>& stream, size_t at) {
  if (at >= stream.size()) return at;
  const uint8_t command = stream[at];
  const bool has_parameter = at + 1 < stream.size();
  const int n = has_parameter ? stream[at + 1] : 0;
  switch (command) {
    case '3':
      if (has_parameter) p.spacing_units = n;
      return at + 2;
    case 'A':
      if (has_parameter) p.spacing_units = (n % 86) * kPinPitchUnits;
      return at + 2;
    case '2':
      p.spacing_units = kDefaultSpacingUnits;
      return at + 1;
    case '0':
      p.spacing_units = kUnitsPerInchY / 8;
      return at + 1;
    case '1':
      p.spacing_units = 7 * kPinPitchUnits;
      return at + 1;
    case '@':
      p.spacing_units = kDefaultSpacingUnits;
      return at + 1;
    case 'J':
      if (has_parameter) {
        p.y_units = Clamp(p.y_units + n, kFarUnitsY);
        p.sheet_used = true;
      }
      return at + 2;
    case 'K':
      return BitImage(p, stream, at + 3, Count(stream, at + 1), 60);
    case 'L':
    case 'Y':
      return BitImage(p, stream, at + 3, Count(stream, at + 1), 120);
    case 'Z':
      return BitImage(p, stream, at + 3, Count(stream, at + 1), 240);
    case '*': {
      const size_t columns = Count(stream, at + 2);
      if (n >= 0 && n < 8) return BitImage(p, stream, at + 4, columns, kStarDensity[n]);
      // Columns of three bytes for a 24-pin head: not ours to print.
      const size_t bytes = (n & 0x20) ? 3 * columns : columns;
      return at + 4 + bytes;
    }
    case '^':  // nine-pin graphics: two bytes a column
      return at + 4 + 2 * Count(stream, at + 2);
    case '(':  // extended command with its own length
      return at + 4 + Count(stream, at + 2);
    case '$':
      p.x_units =
          Clamp(static_cast<int>(Count(stream, at + 1)) * (kUnitsPerInchX / 60), kFarUnitsX);
      return at + 3;
    case '\\': {
      const int relative = static_cast<int16_t>(static_cast<uint16_t>(Count(stream, at + 1)));
      p.x_units = Clamp(p.x_units + relative * (kUnitsPerInchX / 120), kFarUnitsX);
      return at + 3;
    }
    case 'B':
    case 'D': {  // tab stops up to a NUL
      size_t k = at + 1;
      while (k < stream.size() && stream[k] != 0) ++k;
      return k + 1;
    }
    default:
      break;
  }
  for (const char* c = kOneParameter; *c != '\0'; ++c) {
    if (static_cast<uint8_t>(*c) == command) return at + 2;
  }
  return at + 1;
}

}  // namespace

void PaperPixels(Paper paper, int& width, int& height) {
  if (paper == Paper::kLetter) {
    width = 3060;  // 8.5 x 11 inches
    height = 3960;
  } else {
    width = 2976;  // 210 x 297 mm
    height = 4209;
  }
}

void PaperPoints(Paper paper, double& width, double& height) {
  if (paper == Paper::kLetter) {
    width = 612.0;
    height = 792.0;
  } else {
    width = 210.0 / 25.4 * 72.0;
    height = 297.0 / 25.4 * 72.0;
  }
}

int ColumnLeftPixel(Paper paper, int column) {
  int width = 0;
  int height = 0;
  PaperPixels(paper, width, height);
  const int line_pixels = kLineColumns * kPageDpi / 120;
  return (width - line_pixels) / 2 + column * kPageDpi / 120;
}

int UnitsTopPixel(int units) {
  // units * 360 / 216, to the nearest pixel row
  return (units * 5 + 1) / 3;
}

std::vector<PrintedPage> RenderEscp(const std::vector<uint8_t>& stream, Paper paper) {
  Printer p;
  p.paper = paper;
  PaperPixels(paper, p.page_width, p.page_height);
  p.left_pixel = ColumnLeftPixel(paper, 0);
  size_t at = 0;
  while (at < stream.size()) {
    const uint8_t byte = stream[at];
    if (byte == kEsc) {
      at = Escape(p, stream, at + 1);
      continue;
    }
    if (byte == kCr) {
      p.x_units = 0;
    } else if (byte == kLf) {
      p.y_units = Clamp(p.y_units + p.spacing_units, kFarUnitsY);
      p.sheet_used = true;
    } else if (byte == kFf) {
      EjectSheet(p);
    }
    ++at;
  }
  if (p.sheet_used || !p.sheet.bits.empty()) EjectSheet(p);
  return std::move(p.pages);
}

Paper PaperForLocale(const std::string& width_mm, const std::string& locale_name) {
  if (!width_mm.empty()) return width_mm == "216" ? Paper::kLetter : Paper::kA4;
  // The territory of "ll_TT.codeset@modifier".
  const size_t underscore = locale_name.find('_');
  if (underscore == std::string::npos) return Paper::kA4;
  std::string territory = locale_name.substr(underscore + 1, 2);
  territory = AsciiUpper(territory);
  const char* letter[] = {"US", "CA", "MX", "CL", "CO", "CR", "GT", "PA", "PH", "PR", "SV", "VE"};
  for (const char* t : letter) {
    if (territory == t) return Paper::kLetter;
  }
  return Paper::kA4;
}

}  // namespace zz::printing
