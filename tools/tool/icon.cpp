// zigzaggo-tool icon SIZE OUT.png: the game's icon for desktop menus, a little dot-to-dot
// picture (numbered dots joined by a zig-zag line on a sheet of paper), drawn with the game's own
// drawing services, palette and dot numbers at any size.
#include <algorithm>
#include <string>
#include <vector>

#include "commands.h"
#include "desktop/png.h"
#include "platform/host/headless/headless_host.h"
#include "platform/machine.h"
#include "platform/screen.h"
#include "ui/sprites.h"

namespace zz::tool {
namespace {

constexpr int kMinSize = 16;
// The screen is 480 pixels high: a larger icon (an even size up to twice that) is drawn at half
// its size and each pixel doubled.
constexpr int kMaxDrawnSize = 480;
constexpr int kMaxSize = 2 * kMaxDrawnSize;

void Disc(Machine& m, int cx, int cy, int r, int colour) {
  for (int y = -r; y <= r; ++y) {
    for (int x = -r; x <= r; ++x) {
      if (x * x + y * y <= r * r + r) PutPixel(m, cx + x, cy + y, colour);
    }
  }
}

void ThickLine(Machine& m, int x1, int y1, int x2, int y2, int width, int colour) {
  for (int dy = -(width / 2); dy < width - width / 2; ++dy) {
    for (int dx = -(width / 2); dx < width - width / 2; ++dx) {
      DrawLine(m, x1 + dx, y1 + dy, x2 + dx, y2 + dy, colour);
    }
  }
}

// The 16 px icon, drawn pixel by pixel so that the dots and the zig-zag stay apart at that size:
// . white, g dark grey, # black, b blue, r red, y yellow.
constexpr int kSmallSize = 16;
// clang-format off
constexpr const char* kSmallIcon[kSmallSize] = {
    "gggggggggggggggg",
    "g..............g",
    "g..............g",
    "g....bb.....rr.g",
    "g....bb.....rr.g",
    "g....##.....#y.g",
    "g...#yy#...#yy.g",
    "g...#yy#...#yy.g",
    "g...#yyy#..#yy.g",
    "g..#yyyy#.#yyy.g",
    "g..#yyyyy##yyy.g",
    "g.bbyyyyybbyyy.g",
    "g.bbyyyyybbyyy.g",
    "g..............g",
    "g..............g",
    "gggggggggggggggg",
};
// clang-format on

int SmallIconColour(char c) {
  switch (c) {
    case 'g':
      return 8;
    case '#':
      return 0;
    case 'b':
      return 1;
    case 'r':
      return 4;
    case 'y':
      return 14;
    default:
      return 15;
  }
}

}  // namespace

// Draws the icon into the top left size x size pixels of the surface.
void DrawIcon(Machine& m, int size) {
  constexpr int kWhite = 15, kDarkGrey = 8, kBlack = 0, kRed = 4, kYellow = 14, kBlue = 1;
  if (size == kSmallSize) {
    for (int y = 0; y < kSmallSize; ++y) {
      for (int x = 0; x < kSmallSize; ++x) PutPixel(m, x, y, SmallIconColour(kSmallIcon[y][x]));
    }
    return;
  }
  const int s = size;
  FillBox(m, 0, 0, s - 1, s - 1, kWhite);
  // Four dots of a zig-zag, the sheet's lower half coloured in below it as in the colouring book.
  const int xs[] = {s * 3 / 20, s * 7 / 20, s * 13 / 20, s * 17 / 20};
  const int ys[] = {s * 3 / 4, s * 11 / 40, s * 3 / 4, s * 11 / 40};
  const int line_width = std::max(1, s / 24);
  for (int x = 1; x < s - 1; ++x) {
    // The line's height at x, and yellow below it down to the sheet's foot.
    int i = 0;
    while (i < 2 && x > xs[i + 1]) ++i;
    const int x0 = xs[i], x1 = xs[i + 1];
    const int t = std::clamp(x, x0, x1);
    const int top = ys[i] + (ys[i + 1] - ys[i]) * (t - x0) / std::max(1, x1 - x0);
    if (x >= xs[0] && x <= xs[3]) DrawLine(m, x, top, x, s * 9 / 10, kYellow);
  }
  for (int i = 0; i < 3; ++i) ThickLine(m, xs[i], ys[i], xs[i + 1], ys[i + 1], line_width, kBlack);
  const int r = std::max(1, s / 16);
  for (int i = 0; i < 4; ++i) {
    Disc(m, xs[i], ys[i], r + std::max(1, s / 64), kBlack);
    Disc(m, xs[i], ys[i], r, i == 3 ? kRed : kBlue);
  }
  // The dots' numbers, from the game's own digits, where there is room for them.
  if (s >= 64) {
    SpriteBank bank;
    FillSpriteBank(bank);
    for (int i = 0; i < 4; ++i) {
      const int gap = r + std::max(1, s / 64) + 2;
      const int below = i % 2 == 0 ? gap : -(gap + kDigitHeight);
      PutImage(m, xs[i] - kDigitWidth / 2, ys[i] + below,
               bank.digitImages[static_cast<size_t>(i + 1)], PutMode::kAnd);
    }
  }
  // The sheet's edge.
  DrawBox(m, 0, 0, s - 1, s - 1, kDarkGrey);
}

int Icon(const Args& args) {
  if (WantsHelp(args,
                "usage: zigzaggo-tool icon SIZE OUT.png\n"
                "Draws the game's icon, SIZE x SIZE pixels (16 to 480, or an even size up to 960\n"
                "drawn at half and doubled), as an indexed PNG in the game's colours: numbered\n"
                "dots joined by a zig-zag on a sheet of paper.\n")) {
    return 0;
  }
  if (args.size() != 2) return Refuse("icon needs SIZE and OUT.png (see --help)");
  int size = 0;
  for (char c : args[0]) {
    size = (c >= '0' && c <= '9' && size <= kMaxSize) ? size * 10 + (c - '0') : kMaxSize + 1;
  }
  if (size < kMinSize || size > kMaxSize || (size > kMaxDrawnSize && size % 2 != 0)) {
    return Refuse(
        "icon SIZE must be a whole number from 16 to 480, or an even one up to 960, not \"" +
        args[0] + "\"");
  }
  const int factor = size > kMaxDrawnSize ? 2 : 1;
  HeadlessHost host;
  Machine m(host);
  SetGraphicsMode(m);
  ApplyPalette(m);
  DrawIcon(m, size / factor);
  IndexedImage image;
  image.width = size;
  image.height = size;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      image.pixels.push_back(static_cast<uint8_t>(ReadPixel(m, x / factor, y / factor)));
    }
  }
  for (int i = 0; i < 16; ++i)
    image.palette[static_cast<size_t>(i)] = EgaColourRgb(m.screen.palette[static_cast<size_t>(i)]);
  std::string error;
  if (!WriteIndexedPng(args[1], image, error)) return Fail(error);
  return 0;
}

}  // namespace zz::tool
