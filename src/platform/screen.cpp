#include "platform/screen.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "platform/font.h"
#include "platform/machine.h"

namespace zz {

namespace {

constexpr std::array<uint8_t, 16> kDefaultPalette = {0,  1,  2,  3,  4,  5,  20, 7,
                                                     56, 57, 58, 59, 60, 61, 62, 63};

// Coordinates far beyond the surface are pulled in to this bound, so that the arithmetic of the
// line and path code cannot overflow; nothing that far out is ever visible.
constexpr int64_t kCoordLimit = int64_t{1} << 28;

int64_t ClampCoord(int64_t v) {
  return std::clamp(v, -kCoordLimit, kCoordLimit);
}

bool OnSurface(int64_t x, int64_t y) {
  return x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight;
}

void Plot(Screen& s, int64_t x, int64_t y, int colour) {
  if (OnSurface(x, y)) s.pixels[static_cast<size_t>(y * kScreenWidth + x)] = colour & 15;
}

void Changed(Screen& s) {
  ++s.version;
}

// Calls visit(x, y, k) for each pixel of the straight line from (x1, y1) to (x2, y2) that lies
// on the surface, both ends included; k counts the pixels from the left end of the line (from
// the top end of a vertical one). Each pixel's minor coordinate is the ideal line's, rounded;
// the line is always stepped in one direction along its major axis, so swapping its ends gives
// the same pixels.
template <typename Visit>
void RasterLine(int ix1, int iy1, int ix2, int iy2, Visit visit) {
  int64_t x1 = ClampCoord(ix1), y1 = ClampCoord(iy1), x2 = ClampCoord(ix2), y2 = ClampCoord(iy2);
  const bool x_major = std::llabs(x2 - x1) >= std::llabs(y2 - y1);
  if (x_major ? x1 > x2 : y1 > y2) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  // The left end is the start, unless a steep line leans to the left as it goes down.
  const bool left_is_start = x_major || x1 <= x2;
  const int64_t a1 = x_major ? x1 : y1;
  const int64_t b1 = x_major ? y1 : x1;
  const int64_t major = x_major ? x2 - x1 : y2 - y1;  // >= 0
  const int64_t minor = x_major ? y2 - y1 : x2 - x1;
  const int64_t minor_abs = std::llabs(minor);
  const int64_t minor_sign = minor < 0 ? -1 : 1;
  const int64_t a_limit = x_major ? kScreenWidth : kScreenHeight;
  const int64_t t_lo = std::max<int64_t>(0, -a1);
  const int64_t t_hi = std::min<int64_t>(major, a_limit - 1 - a1);
  for (int64_t t = t_lo; t <= t_hi; ++t) {
    const int64_t offset = major == 0 ? 0 : (2 * t * minor_abs + major) / (2 * major);
    const int64_t a = a1 + t;
    const int64_t b = b1 + minor_sign * offset;
    const int64_t x = x_major ? a : b;
    const int64_t y = x_major ? b : a;
    if (OnSurface(x, y)) visit(x, y, left_is_start ? t : major - t);
  }
}

void FillRect(Screen& s, int x1, int y1, int x2, int y2, int colour) {
  const int64_t left = std::max<int64_t>(std::min(x1, x2), 0);
  const int64_t right = std::min<int64_t>(std::max(x1, x2), kScreenWidth - 1);
  const int64_t top = std::max<int64_t>(std::min(y1, y2), 0);
  const int64_t bottom = std::min<int64_t>(std::max(y1, y2), kScreenHeight - 1);
  if (left > right || top > bottom) return;
  for (int64_t y = top; y <= bottom; ++y) {
    auto row = s.pixels.begin() + y * kScreenWidth;
    std::fill(row + left, row + right + 1, static_cast<uint8_t>(colour & 15));
  }
}

int GlyphHeight(int font_height) {
  return font_height == 8 || font_height == 14 ? font_height : 16;
}

void PaintGlyph(Screen& s, int64_t x, int64_t y, int glyph, int colour, bool xor_mode,
                int font_height) {
  const int height = GlyphHeight(font_height);
  const uint8_t* rows = FontGlyph(height, glyph);
  for (int r = 0; r < height; ++r) {
    for (int c = 0; c < 8; ++c) {
      if (!(rows[r] & (0x80 >> c)) || !OnSurface(x + c, y + r)) continue;
      uint8_t& pixel = s.pixels[static_cast<size_t>((y + r) * kScreenWidth + x + c)];
      pixel = xor_mode ? (pixel ^ (colour & 15)) : (colour & 15);
    }
  }
}

// --- DrawPath ---

struct PathReader {
  const std::string& text;
  size_t pos = 0;

  bool AtEnd() const { return pos >= text.size(); }
  void SkipBlanks() {
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
  }
  // A decimal number with an optional sign; false (and nothing read) when none follows.
  // Values are held within +-10000000, far beyond any use.
  bool Number(int64_t& value) {
    SkipBlanks();
    size_t p = pos;
    bool negative = false;
    if (p < text.size() && (text[p] == '+' || text[p] == '-')) negative = text[p++] == '-';
    if (p >= text.size() || text[p] < '0' || text[p] > '9') return false;
    int64_t v = 0;
    while (p < text.size() && text[p] >= '0' && text[p] <= '9') {
      v = std::min<int64_t>(v * 10 + (text[p] - '0'), 10000000);
      ++p;
    }
    pos = p;
    value = negative ? -v : v;
    return true;
  }
};

struct PathPen {
  bool no_draw = false;  // B: the next move draws nothing
  bool no_move = false;  // N: the next move draws but leaves the point where it was
};

void PathMoveTo(Machine& m, PathPen& pen, int64_t x, int64_t y) {
  Screen& s = m.screen;
  x = ClampCoord(x);
  y = ClampCoord(y);
  if (!pen.no_draw) {
    const int colour = s.pen_colour;
    RasterLine(s.pen_x, s.pen_y, static_cast<int>(x), static_cast<int>(y),
               [&](int64_t px, int64_t py, int64_t) { Plot(s, px, py, colour); });
  }
  if (!pen.no_move) {
    s.pen_x = static_cast<int>(x);
    s.pen_y = static_cast<int>(y);
  }
  pen = PathPen{};
}

// A stroke of n pixels in screen direction (vx, vy), turned by the pen's angle counter-clockwise
// as seen on the screen (y grows downwards).
void PathStroke(Machine& m, PathPen& pen, int vx, int vy, int64_t n) {
  const Screen& s = m.screen;
  double c = 1.0, sn = 0.0;
  switch (s.pen_angle) {
    case 0:
      break;
    case 90:
      c = 0.0, sn = 1.0;
      break;
    case 180:
      c = -1.0;
      break;
    case 270:
      c = 0.0, sn = -1.0;
      break;
    default: {
      const double a = s.pen_angle * 3.14159265358979323846 / 180.0;
      c = std::cos(a);
      sn = std::sin(a);
    }
  }
  const double dx = n * (vx * c + vy * sn);
  const double dy = n * (-vx * sn + vy * c);
  PathMoveTo(m, pen, s.pen_x + std::llround(dx), s.pen_y + std::llround(dy));
}

void RunPath(Machine& m, const std::string& commands, const std::string* x_string) {
  Screen& s = m.screen;
  PathReader in{commands};
  PathPen pen;
  while (!in.AtEnd()) {
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(in.text[in.pos++])));
    int64_t n = 0;
    switch (c) {
      case 'B':
        pen.no_draw = true;
        break;
      case 'N':
        pen.no_move = true;
        break;
      case 'M': {
        in.SkipBlanks();
        const bool relative = !in.AtEnd() && (in.text[in.pos] == '+' || in.text[in.pos] == '-');
        int64_t x = 0, y = 0;
        if (!in.Number(x)) break;
        in.SkipBlanks();
        if (in.AtEnd() || in.text[in.pos] != ',') break;
        ++in.pos;
        if (!in.Number(y)) break;
        if (relative) {
          x += s.pen_x;
          y += s.pen_y;
        }
        PathMoveTo(m, pen, x, y);
        break;
      }
      case 'U':
        PathStroke(m, pen, 0, -1, in.Number(n) ? n : 1);
        break;
      case 'D':
        PathStroke(m, pen, 0, 1, in.Number(n) ? n : 1);
        break;
      case 'L':
        PathStroke(m, pen, -1, 0, in.Number(n) ? n : 1);
        break;
      case 'R':
        PathStroke(m, pen, 1, 0, in.Number(n) ? n : 1);
        break;
      case 'E':
        PathStroke(m, pen, 1, -1, in.Number(n) ? n : 1);
        break;
      case 'F':
        PathStroke(m, pen, 1, 1, in.Number(n) ? n : 1);
        break;
      case 'G':
        PathStroke(m, pen, -1, 1, in.Number(n) ? n : 1);
        break;
      case 'H':
        PathStroke(m, pen, -1, -1, in.Number(n) ? n : 1);
        break;
      case 'C':
        if (in.Number(n)) s.pen_colour = static_cast<int>(n & 15);
        break;
      case 'A':  // quarter turns
        if (in.Number(n)) s.pen_angle = static_cast<int>((n & 3) * 90);
        break;
      case 'T':
        in.SkipBlanks();
        if (!in.AtEnd() && std::toupper(static_cast<unsigned char>(in.text[in.pos])) == 'A') {
          ++in.pos;
          if (in.Number(n)) s.pen_angle = static_cast<int>(((n % 360) + 360) % 360);
        }
        break;
      case 'S':  // scale: strokes are always one pixel per unit here
        in.Number(n);
        break;
      case 'X':
        // The second string runs once; an X inside it has nothing further to run.
        if (x_string) RunPath(m, *x_string, nullptr);
        break;
      default:
        break;  // blanks, semicolons and anything unknown are passed over
    }
  }
}

}  // namespace

uint32_t EgaColourRgb(int ega_colour) {
  const int c = ega_colour & 63;
  const uint32_t r = ((c & 4) ? 0xAA : 0) + ((c & 32) ? 0x55 : 0);
  const uint32_t g = ((c & 2) ? 0xAA : 0) + ((c & 16) ? 0x55 : 0);
  const uint32_t b = ((c & 1) ? 0xAA : 0) + ((c & 8) ? 0x55 : 0);
  return r << 16 | g << 8 | b;
}

void SetGraphicsMode(Machine& m) {
  Screen& s = m.screen;
  s.graphics = true;
  s.pixels.fill(0);
  s.palette = kDefaultPalette;
  s.border = 0;
  s.text_row = 1;
  s.text_column = 1;
  // A mode switch puts the path's current point in the middle of the screen.
  s.pen_x = kScreenWidth / 2;
  s.pen_y = kScreenHeight / 2;
  Changed(s);
  m.host.ModeChanged(true);
}

void SetTextMode(Machine& m) {
  Screen& s = m.screen;
  s.graphics = false;
  // Setting the mode blanks the text screen.
  s.text = BlankTextCells();
  s.text_row = 1;
  s.text_column = 1;
  ++s.text_version;
  Changed(s);
  m.host.ModeChanged(false);
}

void ClearText(Machine& m) {
  Screen& s = m.screen;
  s.text = BlankTextCells();
  s.text_row = 1;
  s.text_column = 1;
  ++s.text_version;
}

namespace {

// The text screen scrolls up a line when the cursor goes below its last row.
void NextTextRow(Screen& s) {
  s.text_column = 1;
  if (s.text_row < kTextScreenRows) {
    ++s.text_row;
    return;
  }
  std::copy(s.text.begin() + kTextScreenColumns, s.text.end(), s.text.begin());
  std::fill(s.text.end() - kTextScreenColumns, s.text.end(), static_cast<uint16_t>(' '));
}

// Writes characters into the text screen's cells at the cursor, wrapping after column 80.
void PutTextCells(Screen& s, const std::string& text) {
  for (size_t i = 0; i < text.size();) {
    const int glyph = NextGlyph(text, i);
    if (s.text_column > kTextScreenColumns) NextTextRow(s);
    const int row = std::clamp(s.text_row, 1, kTextScreenRows);
    s.text[static_cast<size_t>((row - 1) * kTextScreenColumns + s.text_column - 1)] =
        static_cast<uint16_t>(glyph);
    ++s.text_column;
  }
  ++s.text_version;
}

}  // namespace

void PrintLine(Machine& m, const std::string& text) {
  Screen& s = m.screen;
  if (!s.graphics) {
    PutTextCells(s, text);
    NextTextRow(s);
    m.host.WriteTextLine(text);
    return;
  }
  // The teletype replaces each 8x16 cell it writes: white glyph pixels on colour 0, so a message
  // stays readable over the white picture area. It wraps after column 80 and, here, never
  // scrolls: lines below the last row are simply not seen.
  for (size_t i = 0; i < text.size();) {
    const int glyph = NextGlyph(text, i);
    if (s.text_column > 80) {
      s.text_column = 1;
      s.text_row = std::min(s.text_row + 1, 1000);
    }
    const int x = (s.text_column - 1) * 8;
    const int y = (s.text_row - 1) * 16;
    FillRect(s, x, y, x + 7, y + 15, 0);
    PaintGlyph(s, x, y, glyph, 15, false, 16);
    ++s.text_column;
  }
  s.text_row = std::min(s.text_row + 1, 1000);
  s.text_column = 1;
  Changed(s);
}

void PrintText(Machine& m, const std::string& text) {
  if (m.screen.graphics) {
    // Graphics text here is only ever a whole line.
    PrintLine(m, text);
    return;
  }
  PutTextCells(m.screen, text);
  m.host.WriteText(text);
}

std::string InputLine(Machine& m) {
  Screen& s = m.screen;
  std::string line;
  if (!m.host.TypesOnTextScreen()) {
    // The host has the whole line, or none will come; it echoes what it takes itself.
    if (m.host.ReadTextLine(line)) PutTextCells(s, line);
    NextTextRow(s);
    ++s.text_version;
    return line;
  }
  for (;;) {
    const std::string key = ReadKey(m);
    if (key == "\r") break;
    if (key == "\b") {
      if (!line.empty() && s.text_column > 1) {
        line.pop_back();
        --s.text_column;
        s.text[static_cast<size_t>((s.text_row - 1) * kTextScreenColumns + s.text_column - 1)] =
            ' ';
        ++s.text_version;
      }
    } else if (key.size() == 1 && static_cast<unsigned char>(key[0]) >= 0x20 &&
               static_cast<unsigned char>(key[0]) < 0x7f) {
      // The line ends at the screen's right edge.
      if (s.text_column <= kTextScreenColumns) {
        line += key;
        PutTextCells(s, key);
      }
    } else if (key.empty()) {
      m.host.IdleWait();
    }
  }
  NextTextRow(s);
  ++s.text_version;
  m.host.WriteTextLine(line);
  return line;
}

void EndWithMessage(Machine& m, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    PrintLine(m, line);
    m.host.WriteErrorLine(line);
  }
  // Long enough to be read by a parent who did not start the game from a terminal.
  constexpr int64_t kMessageShownMicros = 5000000;
  if (m.host.HasDisplay()) {
    const int64_t until = m.host.NowMicros() + kMessageShownMicros;
    while (m.host.NowMicros() < until && ReadKey(m).empty()) m.host.IdleWait();
  }
  EndProgram(kFatalExitStatus);
}

void DrawTextScreen(const Screen& s, bool cursor_on, uint8_t* frame) {
  std::fill(frame, frame + kScreenWidth * kScreenHeight, static_cast<uint8_t>(kTextPaper));
  for (int row = 0; row < kTextScreenRows; ++row) {
    for (int column = 0; column < kTextScreenColumns; ++column) {
      const uint8_t* glyph =
          FontGlyph(16, s.text[static_cast<size_t>(row * kTextScreenColumns + column)]);
      for (int y = 0; y < 16; ++y) {
        uint8_t* out = frame + (kTextScreenTop + row * 16 + y) * kScreenWidth + column * 8;
        for (int x = 0; x < 8; ++x) {
          if (glyph[y] & (0x80 >> x)) out[x] = kTextInk;
        }
      }
    }
  }
  // The cursor is an underline on the last two scan lines of its cell.
  if (cursor_on && s.text_row >= 1 && s.text_row <= kTextScreenRows && s.text_column >= 1 &&
      s.text_column <= kTextScreenColumns) {
    for (int y = 14; y < 16; ++y) {
      uint8_t* out = frame + (kTextScreenTop + (s.text_row - 1) * 16 + y) * kScreenWidth +
                     (s.text_column - 1) * 8;
      std::fill(out, out + 8, static_cast<uint8_t>(kTextInk));
    }
  }
}

bool TextScreenWritten(const Screen& s) {
  return std::any_of(s.text.begin(), s.text.end(), [](uint8_t c) { return c != ' '; });
}

void SetTextCursor(Machine& m, int row, int column) {
  m.screen.text_row = std::clamp(row, 1, 1000);
  m.screen.text_column = std::clamp(column, 1, 1000);
}

void SetPaletteEntry(Machine& m, int index, int colour) {
  if (colour == -1) return;
  Screen& s = m.screen;
  const int i = index & 15;
  s.palette[i] = static_cast<uint8_t>(colour & 63);
  if (i == 0) s.border = s.palette[0];
  Changed(s);
}

void DrawLine(Machine& m, int x1, int y1, int x2, int y2, int colour) {
  Screen& s = m.screen;
  RasterLine(x1, y1, x2, y2, [&](int64_t x, int64_t y, int64_t) { Plot(s, x, y, colour); });
  Changed(s);
}

void DrawStyledLine(Machine& m, int x1, int y1, int x2, int y2, int colour, uint16_t pattern) {
  Screen& s = m.screen;
  RasterLine(x1, y1, x2, y2, [&](int64_t x, int64_t y, int64_t k) {
    if ((pattern >> (15 - k % 16)) & 1) Plot(s, x, y, colour);
  });
  Changed(s);
}

void DrawBox(Machine& m, int x1, int y1, int x2, int y2, int colour) {
  Screen& s = m.screen;
  FillRect(s, x1, y1, x2, y1, colour);
  FillRect(s, x1, y2, x2, y2, colour);
  FillRect(s, x1, y1, x1, y2, colour);
  FillRect(s, x2, y1, x2, y2, colour);
  Changed(s);
}

void FillBox(Machine& m, int x1, int y1, int x2, int y2, int colour) {
  FillRect(m.screen, x1, y1, x2, y2, colour);
  Changed(m.screen);
}

void DrawCircle(Machine& m, int x, int y, int r, int colour) {
  // Radii are 16-bit numbers in the game; anything beyond is not drawn.
  if (r < 0 || r > 32767) return;
  Screen& s = m.screen;
  const int64_t cx = x, cy = y;
  int64_t px = 0, py = r, d = 1 - r;
  while (px <= py) {
    const int64_t points[8][2] = {{px, py},  {py, px},  {-px, py},  {-py, px},
                                  {px, -py}, {py, -px}, {-px, -py}, {-py, -px}};
    for (const auto& p : points) Plot(s, cx + p[0], cy + p[1], colour);
    if (d < 0) {
      d += 2 * px + 3;
    } else {
      d += 2 * (px - py) + 5;
      --py;
    }
    ++px;
  }
  Changed(s);
}

void FloodFill(Machine& m, int x, int y, int colour, int border) {
  Screen& s = m.screen;
  if (!OnSurface(x, y)) return;
  const uint8_t fill = colour & 15;
  const uint8_t edge = border & 15;
  auto& px = s.pixels;
  if (px[static_cast<size_t>(y * kScreenWidth + x)] == edge) return;
  // Filled pixels are marked, so that a fill colour other than the border is not taken for
  // unfilled ground.
  std::vector<uint8_t> done(px.size(), 0);
  std::vector<std::pair<int, int>> seeds{{x, y}};
  while (!seeds.empty()) {
    const auto [sx, sy] = seeds.back();
    seeds.pop_back();
    const size_t row = static_cast<size_t>(sy) * kScreenWidth;
    if (done[row + sx] || px[row + sx] == edge) continue;
    int left = sx, right = sx;
    while (left > 0 && px[row + left - 1] != edge && !done[row + left - 1]) --left;
    while (right < kScreenWidth - 1 && px[row + right + 1] != edge && !done[row + right + 1])
      ++right;
    for (int i = left; i <= right; ++i) {
      px[row + i] = fill;
      done[row + i] = 1;
    }
    // Only the rows directly above and below are reached from a span, over its own columns.
    for (int ny : {sy - 1, sy + 1}) {
      if (ny < 0 || ny >= kScreenHeight) continue;
      const size_t nrow = static_cast<size_t>(ny) * kScreenWidth;
      bool in_run = false;
      for (int i = left; i <= right; ++i) {
        const bool open = !done[nrow + i] && px[nrow + i] != edge;
        if (open && !in_run) seeds.emplace_back(i, ny);
        in_run = open;
      }
    }
  }
  Changed(s);
}

void FloodFill(Machine& m, int x, int y, int colour) {
  FloodFill(m, x, y, colour, colour);
}

void DrawPath(Machine& m, const std::string& commands, const std::string& x_string) {
  RunPath(m, commands, &x_string);
  Changed(m.screen);
}

StoredImage CaptureImage(Machine& m, int x1, int y1, int x2, int y2) {
  const Screen& s = m.screen;
  const int left = std::max(std::min(x1, x2), 0);
  const int right = std::min(std::max(x1, x2), kScreenWidth - 1);
  const int top = std::max(std::min(y1, y2), 0);
  const int bottom = std::min(std::max(y1, y2), kScreenHeight - 1);
  if (left > right || top > bottom) return StoredImage{0, 0, 0, 0};
  const int w = right - left + 1;
  const int h = bottom - top + 1;
  const int bytes = (w + 7) / 8;
  StoredImage image(4 + static_cast<size_t>(4 * h * bytes), 0);
  image[0] = static_cast<uint8_t>(w & 0xFF);
  image[1] = static_cast<uint8_t>(w >> 8);
  image[2] = static_cast<uint8_t>(h & 0xFF);
  image[3] = static_cast<uint8_t>(h >> 8);
  for (int r = 0; r < h; ++r) {
    const uint8_t* src = &s.pixels[static_cast<size_t>((top + r) * kScreenWidth + left)];
    for (int block = 0; block < 4; ++block) {
      const int plane = 3 - block;
      uint8_t* dst = &image[4 + static_cast<size_t>((r * 4 + block) * bytes)];
      for (int c = 0; c < w; ++c)
        if ((src[c] >> plane) & 1) dst[c / 8] |= static_cast<uint8_t>(0x80 >> (c % 8));
    }
  }
  return image;
}

void SaveUnder(Machine& m, int x1, int y1, int x2, int y2, std::vector<uint8_t>& save_under) {
  const StoredImage under = CaptureImage(m, x1, y1, x2, y2);
  if (save_under.size() < under.size()) save_under.resize(under.size());
  std::copy(under.begin(), under.end(), save_under.begin());
}

void PutImage(Machine& m, int x, int y, const StoredImage& image, PutMode mode) {
  if (image.size() < 4) return;
  const size_t w = image[0] | image[1] << 8;
  const size_t h = image[2] | image[3] << 8;
  if (image.size() < 4 + 4 * h * ((w + 7) / 8)) return;
  PutImage(m, x, y, image.data(), mode);
}

void PutImage(Machine& m, int x, int y, const uint8_t* image, PutMode mode) {
  if (!image) return;
  Screen& s = m.screen;
  const int w = image[0] | image[1] << 8;
  const int h = image[2] | image[3] << 8;
  const int bytes = (w + 7) / 8;
  for (int r = 0; r < h; ++r) {
    const int64_t py = int64_t{y} + r;
    if (py < 0 || py >= kScreenHeight) continue;
    const uint8_t* row = image + 4 + static_cast<size_t>(r) * 4 * bytes;
    for (int c = 0; c < w; ++c) {
      const int64_t pxl = int64_t{x} + c;
      if (pxl < 0 || pxl >= kScreenWidth) continue;
      const uint8_t bit = static_cast<uint8_t>(0x80 >> (c % 8));
      uint8_t value = 0;
      for (int block = 0; block < 4; ++block)
        if (row[block * bytes + c / 8] & bit) value |= static_cast<uint8_t>(1 << (3 - block));
      uint8_t& pixel = s.pixels[static_cast<size_t>(py * kScreenWidth + pxl)];
      pixel = mode == PutMode::kAnd ? (pixel & value) : value;
    }
  }
  Changed(s);
}

int ReadPixel(const Machine& m, int x, int y) {
  if (!OnSurface(x, y)) return 0;
  return m.screen.pixels[static_cast<size_t>(y * kScreenWidth + x)];
}

void PutPixel(Machine& m, int x, int y, int colour) {
  Plot(m.screen, x, y, colour);
  Changed(m.screen);
}

std::string ReadKey(Machine& m) {
  std::string key;
  if (!m.host.NextKey(key)) return "";
  return key;
}

std::string NumberText(int n) {
  // The sign's place: a blank for a number that is not negative, the minus sign otherwise.
  std::string text(n < 0 ? 0 : 1, ' ');
  text += std::to_string(n);
  return text;
}

std::string FormatField(const std::string& format, const std::string& text) {
  std::string out;
  bool filled = false;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] == '\\') {
      size_t j = i + 1;
      while (j < format.size() && format[j] == ' ') ++j;
      if (j < format.size() && format[j] == '\\') {
        if (filled) break;
        const size_t width = j - i + 1;
        std::string field = text.substr(0, width);
        field.resize(width, ' ');
        out += field;
        filled = true;
        i = j;
        continue;
      }
    }
    out += format[i];
  }
  return out;
}

void DrawGlyph(Machine& m, int x, int y, int glyph, int colour, bool xor_mode, int font_height) {
  PaintGlyph(m.screen, x, y, glyph, colour, xor_mode, font_height);
  Changed(m.screen);
}

}  // namespace zz
