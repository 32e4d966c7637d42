// A picture from a drawing: picture-from-image reads a line drawing, a scan or photo of a
// colouring page or flat-coloured clip art, makes its lines the black lines of the finished
// image, takes the drawing's largest closed subject (or the one a point names), follows its
// outline with dots, into its notches, clockwise from the top, with their labels beside them
// over a plain sky and ground; then checks the result as check-picture does.
//
// The way from the drawing's pixels to the finished image:
//  1. Lines: a pixel is line where it is clearly darker than the paper around it (the mean of
//     its neighbourhood), so that uneven light and grey paper do not turn into black; in clip
//     art, where the picture is regions of colour, the borders between the regions are the lines.
//  2. Specks of ink too small to be part of the drawing are dropped.
//  3. The drawing is scaled to fit the picture area, keeping its shape: a pixel is line when any
//     drawing pixel under it is, so thin lines never break.
//  4. Lines are thickened and small gaps in them closed, so that a fill cannot leak through.
//  5. White pockets too small to colour in become line.
//  6. Narrow notches of the subject's outside, which no child could colour and which a dot
//     path could not follow, are filled in black.
//  7. The outline round the subject's outside is traced and the fewest dots put on it that
//     follow it within a few pixels; the dots must keep 8 pixels apart and the joining lines 3
//     pixels off the other discs.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "commands.h"
#include "desktop/png.h"
#include "picture_tools.h"
#include "platform/screen.h"
#include "platform/text.h"
#include "ui/sprites.h"

namespace zz::tool {
namespace {

using Bytes = std::vector<uint8_t>;
using Mask = std::vector<uint8_t>;  // 1 for line, row-major
using Point = std::pair<int, int>;

constexpr int kMargin = 16;        // the drawing keeps this far inside the image
constexpr int kSkyColour = 11;     // light cyan above
constexpr int kGroundColour = 10;  // light green below
constexpr int kGroundTop = 300;
constexpr int kLeastRegionSide = 5;  // smaller pockets become line: no child could fill them
constexpr int kLeastDots = 10;       // a picture made from a drawing has at least these
constexpr int kNotchRadius = 5;      // outside notches narrower than twice this are filled
// The dots follow the outline so closely that no background lies more than this inside the
// joining lines (the checker looks 6 pixels in).
constexpr double kFollow = 4.0;
// Where the outline is too fine for dots 8 pixels apart (a thin spike, a narrow step), the
// joining line may cut across the subject by this much.
constexpr double kMostCut = 24.0;
// A joining line that cuts across the subject lets no background in: it may stray this much
// further outside the outline than inside.
constexpr double kCutSlack = 2.0;
constexpr int kLeastDotGap = 8;
// Gaps in the lines up to this many pixels of the picture are closed; a gap in one outline up
// to kWidestGap is told as an open outline, when it leaves a region of kLeastOpenRegion open.
constexpr int kClosedGap = 12;
constexpr int kWidestGap = 48;
constexpr int kLeastOpenRegion = 2000;
constexpr uint8_t kGapEndColour = 4;  // red rings round the ends of an open outline's gap
constexpr double kSegmentClear = 6.0;

constexpr int W = kImageWidth;
constexpr int H = kPaletteTop;

int Grey(uint32_t rgb) {
  return static_cast<int>(
      (299 * ((rgb >> 16) & 0xFF) + 587 * ((rgb >> 8) & 0xFF) + 114 * (rgb & 0xFF) + 500) / 1000);
}

// A photo of many millions of pixels is read smaller, to at most kLargestSide a side, each
// pixel the mean of a square of the photo: four times the picture area is plenty to find its
// lines, and the work stays small.
constexpr int kLargestSide = 2048;

// Clip art: much of the picture is strongly coloured.
bool IsColourArt(const RgbImage& d) {
  size_t coloured = 0;
  for (uint32_t rgb : d.rgb) {
    const int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    if (std::max({r, g, b}) - std::min({r, g, b}) > 64) ++coloured;
  }
  return coloured * 20 >= d.rgb.size();
}

// The drawing's lines at its own size.
Mask InkOf(const RgbImage& d, bool colour_art) {
  const int w = d.width;
  const int h = d.height;
  Mask ink(d.rgb.size(), 0);
  std::vector<int> grey(d.rgb.size());
  for (size_t k = 0; k < d.rgb.size(); ++k) grey[k] = Grey(d.rgb[k]);
  if (colour_art) {
    // Dark pixels, and every pixel whose neighbours on either side (left and right, or above
    // and below) differ clearly in colour: the border between two regions, even where it is
    // smoothed over two pixels.
    auto differ = [](uint32_t a, uint32_t b) {
      int sum = 0;
      for (int shift = 0; shift <= 16; shift += 8)
        sum +=
            std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
      return sum > 90;
    };
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const size_t k = static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x);
        const size_t left = k - (x > 0 ? 1 : 0), right = k + (x + 1 < w ? 1 : 0);
        const size_t up = k - (y > 0 ? static_cast<size_t>(w) : 0);
        const size_t down = k + (y + 1 < h ? static_cast<size_t>(w) : 0);
        if (grey[k] < 70 || differ(d.rgb[left], d.rgb[right]) || differ(d.rgb[up], d.rgb[down]))
          ink[k] = 1;
      }
    }
    return ink;
  }
  // Lines and scans: darker than the mean of the square round the pixel by a fifth and by 24
  // grey levels, or dark whatever the paper.
  std::vector<long long> sum(static_cast<size_t>(w + 1) * static_cast<size_t>(h + 1), 0);
  auto at = [&](int x, int y) -> long long& {
    return sum[static_cast<size_t>(y) * static_cast<size_t>(w + 1) + static_cast<size_t>(x)];
  };
  for (int y = 0; y < h; ++y) {
    long long row = 0;
    for (int x = 0; x < w; ++x) {
      row += grey[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
      at(x + 1, y + 1) = at(x + 1, y) + row;
    }
  }
  const int r = std::max(6, std::min(w, h) / 20);
  for (int y = 0; y < h; ++y) {
    const int y1 = std::max(0, y - r), y2 = std::min(h, y + r + 1);
    for (int x = 0; x < w; ++x) {
      const int x1 = std::max(0, x - r), x2 = std::min(w, x + r + 1);
      const long long total = at(x2, y2) - at(x1, y2) - at(x2, y1) + at(x1, y1);
      const double mean = static_cast<double>(total) / ((x2 - x1) * (y2 - y1));
      const size_t k = static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x);
      const int g = grey[k];
      if (g < 80 || (g + 24 < mean && g < 0.8 * mean)) ink[k] = 1;
    }
  }
  return ink;
}

// Drops the 8-connected pieces of line smaller than `least` pixels whose sides are all shorter
// than `least_side`.
void DropSpecks(Mask& ink, int w, int h, size_t least, int least_side) {
  std::vector<uint8_t> seen(ink.size(), 0);
  std::vector<size_t> piece;
  for (size_t start = 0; start < ink.size(); ++start) {
    if (!ink[start] || seen[start]) continue;
    piece.assign(1, start);
    seen[start] = 1;
    int x1 = w, y1 = h, x2 = -1, y2 = -1;
    for (size_t k = 0; k < piece.size(); ++k) {
      const int x = static_cast<int>(piece[k] % static_cast<size_t>(w));
      const int y = static_cast<int>(piece[k] / static_cast<size_t>(w));
      x1 = std::min(x1, x), x2 = std::max(x2, x), y1 = std::min(y1, y), y2 = std::max(y2, y);
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          const int nx = x + dx, ny = y + dy;
          if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
          const size_t n =
              static_cast<size_t>(ny) * static_cast<size_t>(w) + static_cast<size_t>(nx);
          if (!ink[n] || seen[n]) continue;
          seen[n] = 1;
          piece.push_back(n);
        }
      }
    }
    if (piece.size() < least && x2 - x1 + 1 < least_side && y2 - y1 + 1 < least_side) {
      for (size_t k : piece) ink[k] = 0;
    }
  }
}

// Where the drawing lies in the image: drawing pixel (x, y) is image pixel (ox + x * scale,
// oy + y * scale).
struct Placement {
  double scale = 1;
  int ox = 0;
  int oy = 0;
};

Placement PlacementOf(int width, int height) {
  Placement p;
  p.scale = std::min(static_cast<double>(W - 2 * kMargin) / width,
                     static_cast<double>(H - 2 * kMargin) / height);
  const int w = std::max(1, static_cast<int>(std::lround(width * p.scale)));
  const int h = std::max(1, static_cast<int>(std::lround(height * p.scale)));
  p.ox = (W - w) / 2;
  p.oy = (H - h) / 2;
  return p;
}

// The lines scaled to fit 504 x 336 with their shape kept and centred in the 536 x 368 image:
// a pixel is line when any drawing pixel under it is.
Mask Scaled(const Mask& ink, int width, int height, const Placement& p) {
  const int w = std::max(1, static_cast<int>(std::lround(width * p.scale)));
  const int h = std::max(1, static_cast<int>(std::lround(height * p.scale)));
  Mask out(static_cast<size_t>(W * H), 0);
  for (int y = 0; y < h; ++y) {
    const int sy0 = std::min(height - 1, static_cast<int>(std::floor(y / p.scale)));
    const int sy1 = std::clamp(static_cast<int>(std::ceil((y + 1) / p.scale)) - 1, sy0, height - 1);
    for (int x = 0; x < w; ++x) {
      const int sx0 = std::min(width - 1, static_cast<int>(std::floor(x / p.scale)));
      const int sx1 =
          std::clamp(static_cast<int>(std::ceil((x + 1) / p.scale)) - 1, sx0, width - 1);
      bool any = false;
      for (int sy = sy0; sy <= sy1 && !any; ++sy) {
        for (int sx = sx0; sx <= sx1 && !any; ++sx)
          any = ink[static_cast<size_t>(sy) * static_cast<size_t>(width) + static_cast<size_t>(sx)];
      }
      if (any) out[static_cast<size_t>((p.oy + y) * W + p.ox + x)] = 1;
    }
  }
  return out;
}

// Every pixel within `radius` (a disc) of a set pixel is set.
Mask Grown(const Mask& m, int radius) {
  Mask out = m;
  for (int y = 0; y < H; ++y) {
    for (int x = 0; x < W; ++x) {
      if (!m[static_cast<size_t>(y * W + x)]) continue;
      for (int dy = -radius; dy <= radius; ++dy) {
        for (int dx = -radius; dx <= radius; ++dx) {
          const int nx = x + dx, ny = y + dy;
          if (dx * dx + dy * dy > radius * radius + radius || nx < 0 || ny < 0 || nx >= W ||
              ny >= H)
            continue;
          out[static_cast<size_t>(ny * W + nx)] = 1;
        }
      }
    }
  }
  return out;
}

// Every pixel with an unset pixel within `radius` is unset.
Mask Shrunk(const Mask& m, int radius) {
  Mask unset(m.size());
  for (size_t k = 0; k < m.size(); ++k) unset[k] = !m[k];
  const Mask grown = Grown(unset, radius);
  Mask out(m.size());
  for (size_t k = 0; k < m.size(); ++k) out[k] = !grown[k];
  return out;
}

// Labels the 4-connected white regions; region 0 is the one round the image's edge. White
// pockets smaller than 5 x 5 become line.
std::vector<int> Regions(Mask& line) {
  std::vector<int> id(line.size(), -1);
  int next_id = 0;
  std::vector<size_t> got;
  auto flood = [&](size_t from, int label) {
    got.assign(1, from);
    id[from] = label;
    for (size_t k = 0; k < got.size(); ++k) {
      const int x = static_cast<int>(got[k] % W);
      const int y = static_cast<int>(got[k] / W);
      const int nbs[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
      for (const auto& nb : nbs) {
        if (nb[0] < 0 || nb[1] < 0 || nb[0] >= W || nb[1] >= H) continue;
        const size_t n = static_cast<size_t>(nb[1] * W + nb[0]);
        if (id[n] >= 0 || line[n]) continue;
        id[n] = label;
        got.push_back(n);
      }
    }
  };
  flood(0, next_id++);  // the margin is always white
  for (size_t at = 0; at < line.size(); ++at) {
    if (id[at] >= 0 || line[at]) continue;
    flood(at, next_id++);
    int x1 = W, x2 = -1, y1 = H, y2 = -1;
    for (size_t k : got) {
      x1 = std::min(x1, static_cast<int>(k % W)), x2 = std::max(x2, static_cast<int>(k % W));
      y1 = std::min(y1, static_cast<int>(k / W)), y2 = std::max(y2, static_cast<int>(k / W));
    }
    if (x2 - x1 + 1 >= kLeastRegionSide && y2 - y1 + 1 >= kLeastRegionSide &&
        got.size() >= static_cast<size_t>(kLeastRegionSide * kLeastRegionSide))
      continue;
    for (size_t k : got) {
      line[k] = 1;
      id[k] = -1;
    }
  }
  return id;
}

// A part of the drawing: an 8-connected piece of everything the outer background does not
// reach, with how much white it closes in.
struct Part {
  Mask pixels;
  size_t enclosed = 0;
};

// The parts of the drawing, each with its pixels; `part_of` gives each pixel's part or -1.
std::vector<Part> PartsOf(const std::vector<int>& id, std::vector<int>& part_of) {
  part_of.assign(id.size(), -1);
  std::vector<Part> parts;
  for (size_t start = 0; start < id.size(); ++start) {
    if (id[start] == 0 || part_of[start] >= 0) continue;
    const int label = static_cast<int>(parts.size());
    Part part;
    part.pixels.assign(id.size(), 0);
    std::vector<size_t> todo{start};
    part_of[start] = label;
    while (!todo.empty()) {
      const size_t at = todo.back();
      todo.pop_back();
      part.pixels[at] = 1;
      if (id[at] > 0) ++part.enclosed;
      const int x = static_cast<int>(at % W);
      const int y = static_cast<int>(at / W);
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          const int nx = x + dx, ny = y + dy;
          if (nx < 0 || ny < 0 || nx >= W || ny >= H) continue;
          const size_t n = static_cast<size_t>(ny * W + nx);
          if (id[n] == 0 || part_of[n] >= 0) continue;
          part_of[n] = label;
          todo.push_back(n);
        }
      }
    }
    parts.push_back(std::move(part));
  }
  return parts;
}

// The pixels round the outside of the shape, in order, clockwise on the screen from its topmost
// pixel (Moore neighbour tracing).
std::vector<Point> OuterContour(const Mask& shape) {
  auto solid = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < W && y < H && shape[static_cast<size_t>(y * W + x)];
  };
  int first_x = -1, first_y = -1;
  for (size_t k = 0; k < shape.size() && first_x < 0; ++k) {
    if (shape[k]) first_x = static_cast<int>(k % W), first_y = static_cast<int>(k / W);
  }
  std::vector<Point> contour;
  if (first_x < 0) return contour;
  static const int ring[8][2] = {{-1, 0}, {-1, -1}, {0, -1}, {1, -1},
                                 {1, 0},  {1, 1},   {0, 1},  {-1, 1}};
  // One step round: the next pixel of the shape clockwise from the backtrack `from`, the
  // direction of the last free neighbour seen, outside the shape.
  auto step = [&](int& cx, int& cy, int& from) {
    for (int k = 0; k < 8; ++k) {
      const int d = (from + 1 + k) % 8;
      if (!solid(cx + ring[d][0], cy + ring[d][1])) continue;
      const int prev = (from + k) % 8;
      const int nx = cx + ring[d][0];
      const int ny = cy + ring[d][1];
      const int bx = cx + ring[prev][0] - nx;
      const int by = cy + ring[prev][1] - ny;
      for (int r = 0; r < 8; ++r) {
        if (ring[r][0] == bx && ring[r][1] == by) from = r;
      }
      cx = nx;
      cy = ny;
      return true;
    }
    return false;  // a shape of one pixel
  };
  int cx = first_x, cy = first_y;
  int from = 0;  // the west of the topmost pixel is outside
  const size_t most = 8 * shape.size();
  while (contour.size() < most) {
    contour.emplace_back(cx, cy);
    if (!step(cx, cy, from)) break;
    // Back at the first pixel, it is the end only when the next step repeats the first one:
    // the outline may pass through a pixel where two parts of the shape touch twice.
    if (cx == first_x && cy == first_y) {
      int x = cx, y = cy, f = from;
      step(x, y, f);
      if (contour.size() > 1 && Point(x, y) == contour[1]) break;
    }
  }
  return contour;
}

// How far p lies inside the line from a to b, the outline running clockwise: positive towards
// the subject, where background would lie between the joining line and the outline.
double Inside(const Point& a, const Point& b, const Point& p) {
  const double vx = b.first - a.first;
  const double vy = b.second - a.second;
  const double len = std::hypot(vx, vy);
  if (len == 0) return -std::hypot(p.first - a.first, p.second - a.second);
  return (vx * (p.second - a.second) - vy * (p.first - a.first)) / len;
}

// The dots on an outline: indices into its contour, in order.
class DotPath {
 public:
  explicit DotPath(const std::vector<Point>& contour) : c_(contour), n_(contour.size()) {}

  // True when the joining line from contour index i to index j (going on round the outline)
  // keeps every contour pixel between them within `inside` of its inner side and `cut` of its
  // outer one.
  bool Follows(size_t i, size_t j, double inside, double cut) const {
    const Point& a = c_[i % n_];
    const Point& b = c_[j % n_];
    for (size_t k = i + 1; k < j; ++k) {
      const double s = Inside(a, b, c_[k % n_]);
      if (s > inside || s < -cut) return false;
    }
    return true;
  }

  // The fewest dots that follow the outline within `tolerance` inside and `cut` outside, from
  // each of several starts; the best start's dots.
  std::vector<size_t> Fit(double tolerance, double cut) const {
    std::vector<size_t> best;
    const size_t starts = std::min<size_t>(48, n_);
    for (size_t s = 0; s < starts; ++s) {
      const size_t start = s * n_ / starts;
      std::vector<size_t> dots{start};
      size_t at = start;
      while (at < start + n_) {
        size_t j = at + 1;
        while (j < start + n_ && Follows(at, j + 1, tolerance, cut)) ++j;
        at = j;
        if (at < start + n_) dots.push_back(at % n_);
        if (!best.empty() && dots.size() >= best.size()) break;
      }
      if (best.empty() || dots.size() < best.size()) best = dots;
    }
    return best;
  }

  const Point& At(size_t index) const { return c_[index % n_]; }
  size_t Size() const { return n_; }
  // Contour pixels from dot index a to dot index b, going on round.
  size_t Span(size_t a, size_t b) const { return b > a ? b - a : b + n_ - a; }

 private:
  const std::vector<Point>& c_;
  size_t n_;
};

// What keeps a dot path playable: no two dots closer than 8 pixels and no joining line within
// 3 pixels of another disc. The first fault found: the dots involved, else empty.
std::vector<size_t> Fault(const DotPath& path, const std::vector<size_t>& dots) {
  const size_t n = dots.size();
  for (size_t i = 0; i < n; ++i) {
    const Point& d = path.At(dots[i]);
    for (size_t j = 0; j < i; ++j) {
      const Point& e = path.At(dots[j]);
      if (std::hypot(d.first - e.first, d.second - e.second) < kLeastDotGap) return {i, j};
    }
    for (size_t s = 0; s < n; ++s) {
      const size_t t = (s + 1) % n;
      if (s == i || t == i) continue;
      const Point& a = path.At(dots[s]);
      const Point& b = path.At(dots[t]);
      if (PointSegmentDistance(d.first, d.second, a.first, a.second, b.first, b.second) <
          kSegmentClear)
        return {i, s, t};
    }
  }
  return {};
}

// Takes dots out until the path is playable: each time one of the dots of a fault, the one
// whose going lets the joining line keep to the outline best (never letting background in).
// False when no dot of a fault can go.
bool MakePlayable(const DotPath& path, std::vector<size_t>& dots, Point& where,
                  double most_cut = kMostCut) {
  for (int round = 0; round < 400; ++round) {
    const std::vector<size_t> fault = Fault(path, dots);
    if (fault.empty()) return true;
    where = path.At(dots[fault[0]]);
    if (dots.size() <= 3) return false;
    size_t best = dots.size();
    double best_cut = most_cut;
    for (size_t f : fault) {
      const size_t prev = dots[(f + dots.size() - 1) % dots.size()];
      const size_t next = dots[(f + 1) % dots.size()];
      const size_t end = prev + path.Span(prev, next);
      // The cut the new joining line makes across the subject.
      double cut = 0;
      bool ok = true;
      for (size_t k = prev + 1; k < end && ok; ++k) {
        const double s = Inside(path.At(prev), path.At(end), path.At(k));
        if (s > kFollow) ok = false;
        cut = std::max(cut, -s);
      }
      if (ok && cut <= best_cut) best = f, best_cut = cut;
    }
    if (best == dots.size()) return false;
    dots.erase(dots.begin() + static_cast<std::ptrdiff_t>(best));
  }
  return false;
}

// Adds dots on the outline, each between two dots where the outline strays furthest from their
// joining line, until there are `count`; false when no more fit.
bool AddDots(const DotPath& path, std::vector<size_t>& dots, size_t count) {
  while (dots.size() < count) {
    // The gaps, longest first.
    std::vector<std::pair<size_t, size_t>> gaps;  // (span, position)
    for (size_t i = 0; i < dots.size(); ++i)
      gaps.emplace_back(path.Span(dots[i], dots[(i + 1) % dots.size()]), i);
    std::sort(gaps.rbegin(), gaps.rend());
    bool added = false;
    for (const auto& [span, i] : gaps) {
      if (span < 2 * kLeastDotGap) break;
      const size_t a = dots[i];
      const size_t b = a + span;
      // Where the outline strays clearly, there; else in the middle.
      size_t far = a + span / 2;
      double most = kFollow / 2;
      for (size_t k = a + kLeastDotGap; k + kLeastDotGap < b; ++k) {
        const double s = std::fabs(Inside(path.At(a), path.At(b), path.At(k)));
        if (s > most) most = s, far = k;
      }
      for (size_t pick : {far, a + span / 2}) {
        std::vector<size_t> tried = dots;
        tried.insert(tried.begin() + static_cast<std::ptrdiff_t>(i + 1), pick % path.Size());
        if (Fault(path, tried).empty()) {
          dots = tried;
          added = true;
          break;
        }
      }
      if (added) break;
    }
    if (!added) return false;
  }
  return true;
}

// How far the outline strays from the joining line from contour index a to index b (b after a,
// counted on round): towards the subject (`inside`) and away from it (`cut`).
struct Stray {
  double inside = 0;
  double cut = 0;
};

Stray StrayOf(const DotPath& path, size_t a, size_t b) {
  Stray s;
  for (size_t k = a + 1; k < b; ++k) {
    const double d = Inside(path.At(a), path.At(b), path.At(k));
    s.inside = std::max(s.inside, d);
    s.cut = std::max(s.cut, -d);
  }
  return s;
}

// Moves each dot along the outline, between its neighbours, to where the two joining lines
// stray least from it: on a round outline the dots spread evenly, at a corner they stay on it.
// A move never lets background in and keeps the path playable.
void Balance(const DotPath& path, std::vector<size_t>& dots) {
  const size_t n = dots.size();
  if (n < 3) return;
  for (int pass = 0; pass < 6; ++pass) {
    bool moved = false;
    for (size_t i = 0; i < n; ++i) {
      const size_t prev = dots[(i + n - 1) % n];
      const size_t span = path.Span(prev, dots[(i + 1) % n]);
      auto score = [&](size_t offset, bool& allowed) {
        const Stray a = StrayOf(path, prev, prev + offset);
        const Stray b = StrayOf(path, prev + offset, prev + span);
        allowed = a.inside <= kFollow && b.inside <= kFollow;
        return std::max({a.inside, a.cut, b.inside, b.cut});
      };
      bool allowed = true;
      const size_t here = path.Span(prev, dots[i]);
      double best = score(here, allowed);
      size_t best_offset = here;
      for (size_t o = 1; o < span; ++o) {
        const double s = score(o, allowed);
        if (allowed && s < best - 0.25) best = s, best_offset = o;
      }
      if (best_offset == here) continue;
      std::vector<size_t> tried = dots;
      tried[i] = (prev + best_offset) % path.Size();
      if (!Fault(path, tried).empty()) continue;
      dots = tried;
      moved = true;
    }
    if (!moved) break;
  }
}

// What came of choosing the dots.
enum class DotsChosen { kChosen, kTooFine, kRefused };

// The dots of the outline: `count` of them, or with count 0 the fewest that follow the outline
// within kFollow, at least kLeastDots and at most `most`. When that takes more dots than
// allowed, the outline is simplified: the joining lines cut across its bumps (never letting
// background in), and `cut_by` says by how many pixels at most; else it is 0. kTooFine when the
// outline is too fine for dots 8 pixels apart, kRefused when it cannot be simplified enough;
// the reason in `why`.
DotsChosen ChooseDots(const std::vector<Point>& contour, int count, size_t most,
                      std::vector<PictureDot>& out, double& cut_by, std::string& why) {
  const DotPath path(contour);
  if (count > 0) most = static_cast<size_t>(count);
  // The closest following that the count allows and that keeps the dots apart; without a
  // count, the fewest dots that follow within kFollow.
  std::vector<size_t> dots;
  bool playable = false;
  Point where;
  for (double t = count > 0 ? 1.5 : kFollow; t <= kFollow; t += 0.5) {
    dots = path.Fit(t, t + kCutSlack);
    playable = MakePlayable(path, dots, where);
    if (playable && dots.size() <= most) break;
  }
  if (!playable) {
    why = "the outline near (" + std::to_string(kImageLeft + where.first) + ", " +
          std::to_string(where.second) +
          ") is too fine for dots 8 pixels apart: draw it larger or simpler there";
    return DotsChosen::kTooFine;
  }
  cut_by = 0;
  const bool simplified = dots.size() > most;
  if (simplified) {
    // Fewer dots: each joining line may cut further across a bump of the subject.
    const std::string need = std::to_string(dots.size());
    bool fitted = false;
    for (double cut : {8.0, 12.0, 16.0, 24.0, 32.0, 48.0, 64.0}) {
      std::vector<size_t> tried = path.Fit(kFollow, cut);
      if (!MakePlayable(path, tried, where, std::max(kMostCut, cut)) || tried.size() > most)
        continue;
      dots = tried;
      fitted = true;
      break;
    }
    if (!fitted) {
      if (count > 0)
        why = "the outline needs " + need + " dots to be followed within 4 pixels: use --dots " +
              need;
      else if (most < static_cast<size_t>(kMostDots))
        why = "the outline needs " + need +
              " dots, more than 26 even simplified: leave out --letters for numbers";
      else
        why = "the outline needs " + need + " dots to be followed: a picture has at most 99";
      return DotsChosen::kRefused;
    }
  }
  const size_t want = count > 0 ? static_cast<size_t>(count) : kLeastDots;
  if (dots.size() < want && !AddDots(path, dots, want) && count > 0) {
    why = "the outline holds only " + std::to_string(dots.size()) +
          " dots 8 pixels apart: use --dots " + std::to_string(dots.size()) + " or fewer";
    return DotsChosen::kRefused;
  }
  Balance(path, dots);
  for (size_t i = 0; i < dots.size() && simplified; ++i) {
    const size_t span = path.Span(dots[i], dots[(i + 1) % dots.size()]);
    cut_by = std::max(cut_by, StrayOf(path, dots[i], dots[i] + span).cut);
  }
  // Dot 1 is the topmost (the leftmost of those), the others follow clockwise.
  size_t first = 0;
  for (size_t i = 1; i < dots.size(); ++i) {
    const Point& p = path.At(dots[i]);
    const Point& q = path.At(dots[first]);
    if (p.second < q.second || (p.second == q.second && p.first < q.first)) first = i;
  }
  std::rotate(dots.begin(), dots.begin() + static_cast<std::ptrdiff_t>(first), dots.end());
  out.clear();
  for (size_t i = 0; i < dots.size(); ++i) {
    PictureDot d;
    d.x = kImageLeft + path.At(dots[i]).first;
    d.y = path.At(dots[i]).second;
    d.line = static_cast<int>(i + 1);
    out.push_back(d);
  }
  return DotsChosen::kChosen;
}

// The 8-connected pieces of the shape: each pixel's piece in `piece_of` (-1 off the shape),
// and each piece's size.
std::vector<size_t> PiecesOf(const Mask& shape, std::vector<int>& piece_of) {
  piece_of.assign(shape.size(), -1);
  std::vector<size_t> sizes;
  for (size_t start = 0; start < shape.size(); ++start) {
    if (!shape[start] || piece_of[start] >= 0) continue;
    const int label = static_cast<int>(sizes.size());
    std::vector<size_t> todo{start};
    piece_of[start] = label;
    size_t size = 0;
    while (!todo.empty()) {
      const size_t at = todo.back();
      todo.pop_back();
      ++size;
      const int x = static_cast<int>(at % W);
      const int y = static_cast<int>(at / W);
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          const int nx = x + dx, ny = y + dy;
          if (nx < 0 || ny < 0 || nx >= W || ny >= H) continue;
          const size_t n = static_cast<size_t>(ny * W + nx);
          if (!shape[n] || piece_of[n] >= 0) continue;
          piece_of[n] = label;
          todo.push_back(n);
        }
      }
    }
    sizes.push_back(size);
  }
  return sizes;
}

// The largest 8-connected piece of the shape.
Mask LargestPiece(const Mask& shape) {
  std::vector<int> piece_of;
  const std::vector<size_t> sizes = PiecesOf(shape, piece_of);
  Mask out(shape.size(), 0);
  if (sizes.empty()) return out;
  const int largest =
      static_cast<int>(std::max_element(sizes.begin(), sizes.end()) - sizes.begin());
  for (size_t k = 0; k < shape.size(); ++k) out[k] = piece_of[k] == largest ? 1 : 0;
  return out;
}

// A gap in the lines: a line that ends near another line (or near itself further along), the
// bridge that closes it, its two ends, and the white region it leaves open: its label among
// the regions of the lines with every such gap closed, and its size.
struct Gap {
  Mask bridge;
  Point end1;
  Point end2;
  int region = 0;
  size_t enclosed = 0;
};

// True where a line ends: the circle of kEndRing pixels round the pixel, wider than a line,
// crosses the line once.
constexpr int kEndRing = 9;
bool IsLineEnd(const Mask& line, int x, int y) {
  constexpr int kSamples = 48;
  bool first = false;
  bool last = false;
  int runs = 0;
  for (int k = 0; k < kSamples; ++k) {
    const double a = 2 * 3.14159265358979 * k / kSamples;
    const int sx = x + static_cast<int>(std::lround(kEndRing * std::cos(a)));
    const int sy = y + static_cast<int>(std::lround(kEndRing * std::sin(a)));
    const bool on =
        sx >= 0 && sy >= 0 && sx < W && sy < H && line[static_cast<size_t>(sy * W + sx)];
    if (k == 0) first = on;
    if (on && !last && k > 0) ++runs;
    last = on;
  }
  if (first && !last) ++runs;
  return runs == 1;
}

// The line pixels reachable from (x, y) along the line within `steps` steps.
Mask NearAlong(const Mask& line, int x, int y, int steps) {
  Mask seen(line.size(), 0);
  std::vector<size_t> ring{static_cast<size_t>(y * W + x)};
  seen[ring[0]] = 1;
  for (int step = 0; step < steps && !ring.empty(); ++step) {
    std::vector<size_t> next;
    for (size_t at : ring) {
      const int ax = static_cast<int>(at % W);
      const int ay = static_cast<int>(at / W);
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          const int nx = ax + dx, ny = ay + dy;
          if (nx < 0 || ny < 0 || nx >= W || ny >= H) continue;
          const size_t n = static_cast<size_t>(ny * W + nx);
          if (!line[n] || seen[n]) continue;
          seen[n] = 1;
          next.push_back(n);
        }
      }
    }
    ring = std::move(next);
  }
  return seen;
}

// A line three pixels wide from a to b.
void DrawBridge(Mask& m, const Point& a, const Point& b) {
  const int steps =
      std::max(1, static_cast<int>(std::ceil(std::hypot(b.first - a.first, b.second - a.second))));
  for (int k = 0; k <= steps; ++k) {
    const int x = a.first + static_cast<int>(std::lround((b.first - a.first) * k / double(steps)));
    const int y =
        a.second + static_cast<int>(std::lround((b.second - a.second) * k / double(steps)));
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        if (x + dx >= 0 && y + dy >= 0 && x + dx < W && y + dy < H)
          m[static_cast<size_t>((y + dy) * W + x + dx)] = 1;
      }
    }
  }
}

// The gaps of up to `widest` pixels: from each end of a line to the nearest line pixel that is
// not the same stretch of line. With one_line, only those where the line comes back to itself
// (an outline drawn with a gap), and only those that leave a white region open; without, every
// one, as they close the lines. `closed_regions` gets the white regions of the lines with the
// gaps closed.
std::vector<Gap> GapsOf(const Mask& line, int widest, bool one_line,
                        std::vector<int>& closed_regions) {
  std::vector<int> line_of;
  PiecesOf(line, line_of);
  std::vector<Gap> gaps;
  std::vector<Point> ends;
  for (int y = 0; y < H; ++y) {
    for (int x = 0; x < W; ++x) {
      if (!line[static_cast<size_t>(y * W + x)] || !IsLineEnd(line, x, y)) continue;
      bool near_another = false;
      for (const Point& e : ends) {
        near_another = near_another || std::hypot(e.first - x, e.second - y) < 2 * kEndRing;
      }
      if (near_another) continue;
      ends.emplace_back(x, y);
      const Mask along = NearAlong(line, x, y, 3 * widest);
      Point best;
      double nearest = widest + 0.5;
      for (int dy = -widest; dy <= widest; ++dy) {
        for (int dx = -widest; dx <= widest; ++dx) {
          const int qx = x + dx, qy = y + dy;
          if (qx < 0 || qy < 0 || qx >= W || qy >= H) continue;
          const size_t q = static_cast<size_t>(qy * W + qx);
          if (!line[q] || along[q] || std::hypot(dx, dy) >= nearest) continue;
          if (one_line && line_of[q] != line_of[static_cast<size_t>(y * W + x)]) continue;
          nearest = std::hypot(dx, dy);
          best = Point(qx, qy);
        }
      }
      if (nearest > widest) continue;
      Gap gap;
      gap.bridge.assign(line.size(), 0);
      DrawBridge(gap.bridge, Point(x, y), best);
      gap.end1 = Point(x, y);
      gap.end2 = best;
      gaps.push_back(std::move(gap));
    }
  }
  // The regions with every gap closed, and which of them each gap closes off from the paper.
  Mask closed = line;
  for (const Gap& gap : gaps) {
    for (size_t k = 0; k < closed.size(); ++k) closed[k] = closed[k] || gap.bridge[k];
  }
  Mask open_lines = line;
  const std::vector<int> open_regions = Regions(open_lines);
  closed_regions = Regions(closed);
  std::vector<size_t> region_size;
  for (int id : closed_regions) {
    if (id < 0) continue;
    if (static_cast<size_t>(id) >= region_size.size()) region_size.resize(id + 1, 0);
    ++region_size[static_cast<size_t>(id)];
  }
  std::vector<Gap> closing;
  for (Gap& gap : gaps) {
    for (size_t k = 0; k < gap.bridge.size(); ++k) {
      if (!gap.bridge[k]) continue;
      const int x = static_cast<int>(k % W);
      const int y = static_cast<int>(k / W);
      for (int dy = -2; dy <= 2; ++dy) {
        for (int dx = -2; dx <= 2; ++dx) {
          const int nx = x + dx, ny = y + dy;
          if (nx < 0 || ny < 0 || nx >= W || ny >= H) continue;
          const size_t n = static_cast<size_t>(ny * W + nx);
          const int id = closed_regions[n];
          if (id <= 0 || open_regions[n] != 0 ||
              region_size[static_cast<size_t>(id)] <= gap.enclosed)
            continue;
          gap.region = id;
          gap.enclosed = region_size[static_cast<size_t>(id)];
        }
      }
    }
    if (!one_line || gap.region > 0) closing.push_back(std::move(gap));
  }
  return closing;
}

// The lines of the drawing, black on white as the finished image would be, with the two ends
// of the gap ringed in red and the gap between them in light red.
bool WriteGapPreview(const Mask& line, const Gap& gap, const std::string& path,
                     std::string& error) {
  IndexedImage image;
  image.width = W;
  image.height = H;
  for (size_t i = 0; i < image.palette.size(); ++i)
    image.palette[i] = EgaColourRgb(kPaletteValues[i]);
  image.pixels.resize(line.size());
  for (size_t k = 0; k < line.size(); ++k)
    image.pixels[k] = static_cast<uint8_t>(gap.bridge[k] ? kUnjoinedDotColour
                                           : line[k]     ? kLineColour
                                                         : kPaperColour);
  for (const Point& end : {gap.end1, gap.end2}) {
    for (int dy = -8; dy <= 8; ++dy) {
      for (int dx = -8; dx <= 8; ++dx) {
        const int x = end.first + dx, y = end.second + dy;
        const int d2 = dx * dx + dy * dy;
        if (x < 0 || y < 0 || x >= W || y >= H || d2 < 36 || d2 > 64) continue;
        image.pixels[static_cast<size_t>(y * W + x)] = kGapEndColour;
      }
    }
  }
  return WriteIndexedPng(path, image, error);
}

bool ParsePoint(const std::string& text, int& x, int& y) {
  const size_t comma = text.find(',');
  return comma != std::string::npos && ParseInt(text.substr(0, comma), 0, 1 << 20, x) &&
         ParseInt(text.substr(comma + 1), 0, 1 << 20, y);
}

}  // namespace

int PictureFromImage(const Args& args) {
  static const char kHelp[] =
      "usage: zigzaggo-tool picture-from-image DRAWING STEM [--dots N] [--letters]\n"
      "                          [--subject X,Y] [--preview OUT.png] [OUTDIR]\n"
      "Makes the picture STEM (STEM.DOT, STEM.1, STEM.2 in OUTDIR, default the current\n"
      "directory) from a drawing: a PNG (transparent parts are white paper), JPEG, GIF, BMP,\n"
      "WebP or SVG of a line drawing, a scan or photo of a colouring page, or flat-coloured\n"
      "clip art, of any size. Its lines (in clip art the borders between the colours) become\n"
      "the black lines of the finished image, scaled to fit the picture area with their shape\n"
      "kept, thickened and their gaps of up to 12 pixels closed; specks are dropped and\n"
      "pockets too small to colour filled in. The dots follow the outline of the largest\n"
      "closed part, or of the part at X,Y (pixels of the drawing), into its notches, clockwise\n"
      "from the top: as many as follow it within 4 pixels, at least 10 and at most 99 (more\n"
      "than 26: numbers only, said in one line). Detail finer than the dots can follow is left\n"
      "out of their path and kept in the finished image. Every dot gets a label, beside it,\n"
      "further out or inside the shape; over a line, with a warning, only where nothing near\n"
      "is clear. The start image is a plain light sky and ground.\n"
      "  --dots N            exactly N dots (1 to 99); where the outline needs more, the\n"
      "                      joining lines cut across its bumps\n"
      "  --letters           at most 26 dots, so that letters can be chosen: the outline is\n"
      "                      simplified to fit, saying how far the joining lines cut across it\n"
      "  --subject X,Y       the part of the drawing round the point X,Y gets the dots\n"
      "  --preview OUT.png   also draws the start screen with the dots beside the finished\n"
      "                      image, as the contact sheet does; for an open outline, the lines\n"
      "                      with the ends of its gap ringed in red\n"
      "A drawing with no closed part is refused, and so is an outline left open by a wider\n"
      "gap, naming where it is open. The result is checked as check-picture does: exit 1 with\n"
      "its faults.\n";
  if (WantsHelp(args, kHelp)) return 0;
  Args words;
  std::vector<std::pair<std::string, std::string>> options;
  std::string message;
  if (!SplitArgs(args, {"--dots", "--subject", "--preview"}, {"--letters"}, words, options,
                 message))
    return Refuse(message);
  if (words.size() < 2 || words.size() > 3)
    return Refuse("picture-from-image needs DRAWING and STEM (see --help)");
  int count = 0;
  bool letters = false;
  bool subject_given = false;
  int subject_x = 0, subject_y = 0;
  std::string preview;
  for (const auto& [name, value] : options) {
    if (name == "--dots" && !ParseInt(value, 1, kMostDots, count))
      return Refuse("--dots takes 1 to 99");
    if (name == "--subject") {
      if (!ParsePoint(value, subject_x, subject_y))
        return Refuse("--subject takes X,Y: a point of the drawing, in its pixels");
      subject_given = true;
    }
    if (name == "--preview") preview = value;
    if (name == "--letters") letters = true;
  }
  if (letters && count > kMostLetterDots) return Refuse("--letters takes at most --dots 26");
  std::string stem = words[1];
  stem = AsciiUpper(stem);
  if (!IsPictureStem(stem)) return Fail("a picture's name is 1 to 8 letters, digits, _ or -");
  const std::string out_dir = words.size() == 3 ? words[2] : ".";
  const std::string& name = words[0];

  RgbImage drawing;
  if (!ReadDrawing(name, drawing, message, kLargestSide))
    return Fail("cannot read " + name + ": " + message);
  // --subject is given in the drawing's own pixels.
  const double subject_scale = static_cast<double>(drawing.width) / drawing.source_width;
  const Placement place = PlacementOf(drawing.width, drawing.height);
  Mask ink = InkOf(drawing, IsColourArt(drawing));
  // Specks smaller than about 3 x 3 pixels of the finished image.
  const double per_pixel = 1.0 / place.scale;
  DropSpecks(ink, drawing.width, drawing.height,
             static_cast<size_t>(std::max(3.0, 9 * per_pixel * per_pixel)),
             static_cast<int>(std::max(3.0, 3 * per_pixel)));
  Mask line = Scaled(ink, drawing.width, drawing.height, place);
  // What is left of the smaller ones after scaling, and the grain of a photo: under 10 pixels.
  DropSpecks(line, W, H, 10, 5);
  // Thickened by two pixels all round and thinned by one: lines a pixel wide become three, and
  // gaps of up to four pixels close.
  line = Shrunk(Grown(line, 2), 1);
  // Gaps where the pen skipped, up to kClosedGap pixels, are closed.
  std::vector<int> closed_regions;
  for (const Gap& gap : GapsOf(line, kClosedGap, false, closed_regions)) {
    for (size_t k = 0; k < line.size(); ++k) line[k] = line[k] || gap.bridge[k];
  }
  std::vector<int> regions = Regions(line);
  std::vector<int> part_of;
  std::vector<Part> parts = PartsOf(regions, part_of);
  if (parts.empty()) return Fail(name + " has no lines");

  // A wider gap, of one line, that leaves a region open: the outline is open there.
  const std::vector<Gap> wide = GapsOf(line, kWidestGap, true, closed_regions);
  auto drawing_point = [&](const Point& p) {
    const double scale = place.scale * subject_scale;
    return "(" + std::to_string(std::lround((p.first - place.ox) / scale)) + ", " +
           std::to_string(std::lround((p.second - place.oy) / scale)) + ")";
  };
  auto open_near = [&](const Gap& gap) {
    const Point middle((gap.end1.first + gap.end2.first) / 2,
                       (gap.end1.second + gap.end2.second) / 2);
    if (!preview.empty()) {
      std::string error;
      if (!WriteGapPreview(line, gap, preview, error))
        std::fprintf(stderr, "zigzaggo-tool: cannot write the preview %s: %s\n", preview.c_str(),
                     error.c_str());
    }
    return "the outline is open near " + drawing_point(middle) + ", between " +
           drawing_point(gap.end1) + " and " + drawing_point(gap.end2) +
           ": close it there (gaps of up to " + std::to_string(kClosedGap) +
           " pixels of the picture are closed)";
  };
  size_t chosen = 0;
  if (subject_given) {
    const double scale = place.scale * subject_scale;
    const int ix = place.ox + static_cast<int>(std::lround(subject_x * scale));
    const int iy = place.oy + static_cast<int>(std::lround(subject_y * scale));
    int found = -1;
    for (int r = 0; r <= 8 && found < 0; ++r) {
      for (int dy = -r; dy <= r && found < 0; ++dy) {
        for (int dx = -r; dx <= r && found < 0; ++dx) {
          const int x = ix + dx, y = iy + dy;
          if (x >= 0 && y >= 0 && x < W && y < H) found = part_of[static_cast<size_t>(y * W + x)];
        }
      }
    }
    if (found < 0 && ix >= 0 && iy >= 0 && ix < W && iy < H) {
      const int inside = closed_regions[static_cast<size_t>(iy * W + ix)];
      for (const Gap& gap : wide) {
        if (gap.region == inside)
          return Fail(name + ": --subject " + std::to_string(subject_x) + "," +
                      std::to_string(subject_y) +
                      " lies inside an outline that is open: " + open_near(gap));
      }
    }
    if (found < 0)
      return Fail(name + ": --subject " + std::to_string(subject_x) + "," +
                  std::to_string(subject_y) + " lies on no part of the drawing");
    chosen = static_cast<size_t>(found);
  } else {
    for (size_t k = 1; k < parts.size(); ++k) {
      if (parts[k].enclosed > parts[chosen].enclosed) chosen = k;
    }
    // An open outline round more than twice what the largest closed part holds is the subject
    // the drawing meant.
    const Gap* widest = nullptr;
    for (const Gap& gap : wide) {
      if (gap.enclosed > 2 * parts[chosen].enclosed &&
          gap.enclosed >= static_cast<size_t>(kLeastOpenRegion) &&
          (widest == nullptr || gap.enclosed > widest->enclosed))
        widest = &gap;
    }
    if (widest != nullptr) return Fail(name + ": " + open_near(*widest));
  }
  if (parts[chosen].enclosed == 0)
    return Fail(name + (subject_given ? ": the part at --subject" : "") +
                " has no closed part to colour in: every white part of it reaches the paper "
                "round it; close an outline");

  // The subject's narrow outside notches become line, then its outline is traced.
  const Mask subject = Shrunk(Grown(parts[chosen].pixels, kNotchRadius), kNotchRadius);
  for (size_t k = 0; k < line.size(); ++k) {
    if (subject[k] && regions[k] == 0) line[k] = 1;
  }
  regions = Regions(line);
  // Detail finer than the dots can follow (spikes, fringes) is smoothed away in the dots' path,
  // more each time, until the dots fit; the finished image keeps it.
  std::vector<Point> contour;
  std::vector<PictureDot> dots;
  double cut_by = 0;
  const size_t most = letters ? kMostLetterDots : kMostDots;
  DotsChosen chose = DotsChosen::kTooFine;
  for (int smooth : {0, 3, 5, 8, 12}) {
    contour =
        OuterContour(smooth == 0 ? subject : LargestPiece(Grown(Shrunk(subject, smooth), smooth)));
    std::string why;
    chose = ChooseDots(contour, count, most, dots, cut_by, why);
    if (smooth == 0 || chose != DotsChosen::kTooFine) message = why;
    if (chose != DotsChosen::kTooFine) break;
  }
  if (chose != DotsChosen::kChosen) return Fail(name + ": " + message);

  PixelImage finished;
  finished.width = W;
  finished.height = H;
  finished.pixels.resize(line.size());
  for (size_t k = 0; k < line.size(); ++k)
    finished.pixels[k] = static_cast<uint8_t>(line[k] ? kLineColour : kPaperColour);
  PixelImage start;
  start.width = W;
  start.height = H;
  start.pixels.assign(static_cast<size_t>(W * H), kSkyColour);
  std::fill(start.pixels.begin() + kGroundTop * W, start.pixels.end(), kGroundColour);
  std::vector<std::string> warnings;
  int error_line = 0;
  if (!PlaceLabels(dots, start, warnings, error_line, message, true))
    return Fail("dot " + std::to_string(error_line) + ": " + message);
  for (const std::string& w : warnings) std::fprintf(stderr, "zigzaggo-tool: %s\n", w.c_str());

  std::error_code ec;
  std::filesystem::create_directories(out_dir, ec);
  const std::string base = (std::filesystem::path(out_dir) / stem).string();
  const std::string dot_text = DotFileText(dots);
  if (!WriteFileBytes(base + ".DOT", Bytes(dot_text.begin(), dot_text.end())) ||
      !WriteFileBytes(base + ".1", PackedImage(start)) ||
      !WriteFileBytes(base + ".2", PackedImage(finished)))
    return Fail("cannot write the picture's files in " + out_dir);
  if (!preview.empty() && !WriteContactSheet(out_dir, {stem}, preview, message))
    return Fail("cannot write the preview " + preview + ": " + message);
  // A label that had to go over a line is a warning already, not a fault.
  const bool crowded = std::any_of(warnings.begin(), warnings.end(), [](const std::string& w) {
    return w.find("no clear place for its label") != std::string::npos;
  });
  bool faulty = false;
  for (const std::string& f : CheckPicture(out_dir, stem)) {
    if (crowded && f.find(": the label of dot ") != std::string::npos) continue;
    std::fprintf(stderr, "zigzaggo-tool: %s\n", f.c_str());
    faulty = true;
  }
  if (faulty) return 1;
  std::printf("%s: %zu dots along an outline of %zu pixels\n", stem.c_str(), dots.size(),
              contour.size());
  if (dots.size() > static_cast<size_t>(kMostLetterDots))
    std::printf("%s: more than 26 dots, so numbers only (--letters simplifies it to 26)\n",
                stem.c_str());
  if (cut_by > 0)
    std::printf("%s: simplified to %zu dots, which cut across the outline by up to %ld pixels\n",
                stem.c_str(), dots.size(), std::lround(cut_by));
  return 0;
}

}  // namespace zz::tool
