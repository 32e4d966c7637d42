// A picture from a line drawing: picture-from-image scales a black drawing into the finished
// image, traces the outline round its outside and puts the dots along it, clockwise from the
// top, with their labels beside them, over a plain sky and ground; then checks the result.
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "commands.h"
#include "picture_tools.h"
#include "platform/png.h"

namespace zz::tool {
namespace {

using Bytes = std::vector<uint8_t>;

constexpr int kMargin = 16;  // the drawing keeps this far inside the image
constexpr int kDefaultDots = 20;
constexpr int kSkyColour = 11;     // light cyan above
constexpr int kGroundColour = 10;  // light green below
constexpr int kGroundTop = 300;
constexpr int kLeastRegionSide = 5;  // smaller pockets become line: no child could fill them

// True for the pixels of the drawing's lines: darker than half way.
bool IsInk(const IndexedImage& image, size_t k) {
  const uint32_t rgb = image.palette[image.pixels[k] & 15];
  const int r = (rgb >> 16) & 0xFF;
  const int g = (rgb >> 8) & 0xFF;
  const int b = rgb & 0xFF;
  return 299 * r + 587 * g + 114 * b < 128 * 1000;
}

// The drawing scaled to fit 504 x 336 with its shape kept and centred in the 536 x 368 image:
// a pixel is ink when any drawing pixel under it is, so thin lines never break; then each line
// grows by a pixel right and down, so that no fill slips through where a line only steps
// diagonally.
PixelImage Scaled(const IndexedImage& drawing) {
  const double scale = std::min(static_cast<double>(kImageWidth - 2 * kMargin) / drawing.width,
                                static_cast<double>(kPlayHeight - 2 * kMargin) / drawing.height);
  const int w = std::max(1, static_cast<int>(std::lround(drawing.width * scale)));
  const int h = std::max(1, static_cast<int>(std::lround(drawing.height * scale)));
  const int ox = (kImageWidth - w) / 2;
  const int oy = (kPlayHeight - h) / 2;
  PixelImage out;
  out.width = kImageWidth;
  out.height = kPlayHeight;
  out.pixels.assign(static_cast<size_t>(kImageWidth * kPlayHeight), kPaperColour);
  for (int y = 0; y < h; ++y) {
    const int sy0 = std::min(drawing.height - 1, static_cast<int>(std::floor(y / scale)));
    const int sy1 =
        std::clamp(static_cast<int>(std::ceil((y + 1) / scale)) - 1, sy0, drawing.height - 1);
    for (int x = 0; x < w; ++x) {
      const int sx0 = std::min(drawing.width - 1, static_cast<int>(std::floor(x / scale)));
      const int sx1 =
          std::clamp(static_cast<int>(std::ceil((x + 1) / scale)) - 1, sx0, drawing.width - 1);
      bool ink = false;
      for (int sy = sy0; sy <= sy1 && !ink; ++sy) {
        for (int sx = sx0; sx <= sx1 && !ink; ++sx)
          ink = IsInk(drawing, static_cast<size_t>(sy * drawing.width + sx));
      }
      if (ink) out.pixels[static_cast<size_t>((oy + y) * kImageWidth + ox + x)] = kLineColour;
    }
  }
  PixelImage grown = out;
  for (int y = 1; y < kPlayHeight; ++y) {
    for (int x = 1; x < kImageWidth; ++x) {
      if (out.At(x - 1, y) == kLineColour || out.At(x, y - 1) == kLineColour ||
          out.At(x - 1, y - 1) == kLineColour)
        grown.pixels[static_cast<size_t>(y * kImageWidth + x)] = kLineColour;
    }
  }
  return grown;
}

// Labels the 4-connected white regions; region 0 is the one round the image's edge. White
// pockets smaller than 5 x 5 become line.
std::vector<int> Regions(PixelImage& image) {
  const int w = image.width;
  const int h = image.height;
  std::vector<int> id(image.pixels.size(), -1);
  int next_id = 0;
  auto flood = [&](int x0, int y0, int label, std::vector<size_t>& got) {
    std::vector<size_t> todo{static_cast<size_t>(y0 * w + x0)};
    id[todo[0]] = label;
    while (!todo.empty()) {
      const size_t at = todo.back();
      todo.pop_back();
      got.push_back(at);
      const int x = static_cast<int>(at % static_cast<size_t>(w));
      const int y = static_cast<int>(at / static_cast<size_t>(w));
      const int nbs[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
      for (const auto& nb : nbs) {
        if (nb[0] < 0 || nb[1] < 0 || nb[0] >= w || nb[1] >= h) continue;
        const size_t n = static_cast<size_t>(nb[1] * w + nb[0]);
        if (id[n] >= 0 || image.pixels[n] == kLineColour) continue;
        id[n] = label;
        todo.push_back(n);
      }
    }
  };
  std::vector<size_t> got;
  flood(0, 0, next_id++, got);  // the margin is always white
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const size_t at = static_cast<size_t>(y * w + x);
      if (id[at] >= 0 || image.pixels[at] == kLineColour) continue;
      got.clear();
      flood(x, y, next_id++, got);
      int x1 = x, x2 = x, y1 = y, y2 = y;
      for (size_t k : got) {
        x1 = std::min(x1, static_cast<int>(k % static_cast<size_t>(w)));
        x2 = std::max(x2, static_cast<int>(k % static_cast<size_t>(w)));
        y1 = std::min(y1, static_cast<int>(k / static_cast<size_t>(w)));
        y2 = std::max(y2, static_cast<int>(k / static_cast<size_t>(w)));
      }
      if (x2 - x1 + 1 >= kLeastRegionSide && y2 - y1 + 1 >= kLeastRegionSide &&
          got.size() >= static_cast<size_t>(kLeastRegionSide * kLeastRegionSide))
        continue;
      for (size_t k : got) {
        image.pixels[k] = kLineColour;
        id[k] = -1;
      }
    }
  }
  return id;
}

// The outside edge of the drawing: the pixels round the largest piece of everything that the
// outer region does not reach, in order, clockwise from its topmost pixel (Moore neighbour
// tracing).
std::vector<std::pair<int, int>> OuterContour(const PixelImage& image, const std::vector<int>& id) {
  const int w = image.width;
  const int h = image.height;
  auto solid = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < w && y < h && id[static_cast<size_t>(y * w + x)] != 0;
  };
  // The pieces, 8-connected; the largest is traced.
  std::vector<int> piece(image.pixels.size(), -1);
  size_t best_size = 0;
  int best_x = -1, best_y = -1;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (!solid(x, y) || piece[static_cast<size_t>(y * w + x)] >= 0) continue;
      std::vector<std::pair<int, int>> todo{{x, y}};
      piece[static_cast<size_t>(y * w + x)] = 1;
      size_t size = 0;
      while (!todo.empty()) {
        const auto [cx, cy] = todo.back();
        todo.pop_back();
        ++size;
        for (int dy = -1; dy <= 1; ++dy) {
          for (int dx = -1; dx <= 1; ++dx) {
            if (!solid(cx + dx, cy + dy) ||
                piece[static_cast<size_t>((cy + dy) * w + cx + dx)] >= 0)
              continue;
            piece[static_cast<size_t>((cy + dy) * w + cx + dx)] = 1;
            todo.emplace_back(cx + dx, cy + dy);
          }
        }
      }
      if (size > best_size) {
        best_size = size;
        best_x = x;  // the first pixel met, top to bottom: the piece's topmost
        best_y = y;
      }
    }
  }
  std::vector<std::pair<int, int>> contour;
  if (best_x < 0) return contour;
  // Neighbours clockwise on the screen from the west.
  const int ring[8][2] = {{-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}};
  int cx = best_x, cy = best_y;
  int from = 0;  // the direction of the backtrack pixel, outside the piece
  const size_t most = 8 * best_size + 8;
  do {
    contour.emplace_back(cx, cy);
    int k = 0;
    for (; k < 8; ++k) {
      const int d = (from + 1 + k) % 8;
      if (solid(cx + ring[d][0], cy + ring[d][1])) {
        const int prev = (from + k) % 8;  // the last free neighbour seen
        const int nx = cx + ring[d][0];
        const int ny = cy + ring[d][1];
        // The backtrack, seen from the new pixel.
        const int bx = cx + ring[prev][0] - nx;
        const int by = cy + ring[prev][1] - ny;
        for (int r = 0; r < 8; ++r) {
          if (ring[r][0] == bx && ring[r][1] == by) from = r;
        }
        cx = nx;
        cy = ny;
        break;
      }
    }
    if (k == 8) break;  // a piece of one pixel
  } while ((cx != best_x || cy != best_y) && contour.size() < most);
  return contour;
}

// N dots evenly along the contour by its length, from its first pixel.
std::vector<PictureDot> DotsAlong(const std::vector<std::pair<int, int>>& contour, int n) {
  std::vector<double> at(contour.size() + 1, 0.0);
  for (size_t k = 0; k < contour.size(); ++k) {
    const auto& a = contour[k];
    const auto& b = contour[(k + 1) % contour.size()];
    at[k + 1] = at[k] + std::hypot(b.first - a.first, b.second - a.second);
  }
  const double length = at.back();
  std::vector<PictureDot> dots;
  size_t k = 0;
  for (int i = 0; i < n; ++i) {
    const double want = length * i / n;
    while (k + 1 < contour.size() && at[k + 1] <= want) ++k;
    PictureDot d;
    d.x = kImageLeft + contour[k].first;
    d.y = contour[k].second;
    d.line = i + 1;
    dots.push_back(d);
  }
  return dots;
}

}  // namespace

int PictureFromImage(const Args& args) {
  static const char kHelp[] =
      "usage: zigzaggo-tool picture-from-image LINEART.png STEM [--dots N] [OUTDIR]\n"
      "Makes the picture STEM (STEM.DOT, STEM.1, STEM.2 in OUTDIR, default the current\n"
      "directory) from a black line drawing on white of any size: the drawing, scaled to fit\n"
      "the picture area with its shape kept, becomes the finished image (black and white,\n"
      "lines thickened so that they stay closed, pockets too small to colour filled in);\n"
      "N dots (default 20, 1 to 99) go evenly along the outline round its outside, clockwise\n"
      "from the top, their labels beside them; the start image is a plain light sky and\n"
      "ground. The result is checked as check-picture does: exit 1 with its faults.\n";
  if (WantsHelp(args, kHelp)) return 0;
  Args words;
  std::vector<std::pair<std::string, std::string>> options;
  std::string message;
  if (!SplitArgs(args, {"--dots"}, {}, words, options, message)) return Refuse(message);
  if (words.size() < 2 || words.size() > 3)
    return Refuse("picture-from-image needs LINEART.png and STEM (see --help)");
  int count = kDefaultDots;
  for (const auto& option : options) {
    if (!ParseInt(option.second, 1, kMostDots, count)) return Refuse("--dots takes 1 to 99");
  }
  std::string stem = words[1];
  for (char& c : stem) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (!IsPictureStem(stem)) return Fail("a picture's name is 1 to 8 letters, digits, _ or -");
  const std::string out_dir = words.size() == 3 ? words[2] : ".";

  // Drawings in colour are read against black and white: each pixel takes the nearer.
  std::array<uint32_t, 16> ink{};
  ink.fill(0xFFFFFF);
  ink[0] = 0x000000;
  IndexedImage drawing;
  if (!ReadIndexedPng(words[0], ink, drawing, message))
    return Fail("cannot read " + words[0] + ": " + message);
  PixelImage finished = Scaled(drawing);
  const std::vector<int> regions = Regions(finished);
  const std::vector<std::pair<int, int>> contour = OuterContour(finished, regions);
  if (contour.empty()) return Fail(words[0] + " has no black lines");
  if (contour.size() < static_cast<size_t>(8 * count))
    return Fail(words[0] + ": the outline is too short for " + std::to_string(count) +
                " dots 8 pixels apart");
  std::vector<PictureDot> dots = DotsAlong(contour, count);

  PixelImage start;
  start.width = kImageWidth;
  start.height = kPlayHeight;
  start.pixels.assign(static_cast<size_t>(kImageWidth * kPlayHeight), kSkyColour);
  std::fill(start.pixels.begin() + kGroundTop * kImageWidth, start.pixels.end(), kGroundColour);
  std::vector<std::string> warnings;
  int error_line = 0;
  if (!PlaceLabels(dots, start, warnings, error_line, message))
    return Fail("dot " + std::to_string(error_line) + ": " + message);

  std::error_code ec;
  std::filesystem::create_directories(out_dir, ec);
  const std::string base = (std::filesystem::path(out_dir) / stem).string();
  const std::string dot_text = DotFileText(dots);
  if (!WriteFileBytes(base + ".DOT", Bytes(dot_text.begin(), dot_text.end())) ||
      !WriteFileBytes(base + ".1", PackedImage(start)) ||
      !WriteFileBytes(base + ".2", PackedImage(finished)))
    return Fail("cannot write the picture's files in " + out_dir);
  const std::vector<std::string> faults = CheckPicture(out_dir, stem);
  for (const std::string& f : faults) std::fprintf(stderr, "zigzaggo-tool: %s\n", f.c_str());
  if (!faults.empty()) return 1;
  std::printf("%s: %d dots along an outline of %zu pixels\n", stem.c_str(), count, contour.size());
  return 0;
}

}  // namespace zz::tool
