// The labels of a picture's dots: where each may go, and the files a picture is written as.
#include <algorithm>
#include <array>
#include <cmath>

#include "files/pack.h"
#include "files/pcx.h"
#include "picture_tools.h"
#include "platform/screen.h"
#include "ui/sprites.h"

namespace zz::tool {
namespace {

constexpr double kDiscClear = 4.5;     // centre to label: the disc, then a free pixel
constexpr double kLineClear = 1.5;     // joining line to label: the line, then a free pixel
constexpr double kSegmentClear = 6.0;  // joining line to another dot's centre
constexpr double kPi = 3.14159265358979;
constexpr int kLabelRings = 8;      // rings of places round a dot, 4 pixels apart
constexpr int kFarthestLabel = 60;  // then any place this far from the dot

// Distance from a point to the box's pixels, each pixel a unit square around its centre.
double PointBoxDistance(double x, double y, const Box& b) {
  // At most one of the outer terms is positive, because x1 <= x2; between the edges both are
  // negative and the 0.0 wins. For a box from x 10 to 17 and a point at x 5, dx is 9.5 - 5 = 4.5.
  const double dx = std::max({b.x1 - 0.5 - x, 0.0, x - b.x2 - 0.5});
  const double dy = std::max({b.y1 - 0.5 - y, 0.0, y - b.y2 - 0.5});
  return std::sqrt(dx * dx + dy * dy);
}

double DotSegmentDistance(double x, double y, const PictureDot& a, const PictureDot& b) {
  return PointSegmentDistance(x, y, a.x, a.y, b.x, b.y);
}

// True when the segment passes through the box (Liang-Barsky clipping).
bool SegmentMeetsBox(const PictureDot& a, const PictureDot& b, const Box& box) {
  double t0 = 0;
  double t1 = 1;
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  // Each call handles one edge as p * t <= q and narrows the range t0 to t1 of the segment still
  // inside. Negative p means entering, which raises t0; positive p means leaving, which lowers t1.
  // With p zero the segment runs parallel to the edge, so only the side it lies on matters.
  // Touching an edge counts as meeting.
  auto clip = [&](double p, double q) {
    if (p == 0) return q >= 0;
    const double r = q / p;
    if (p < 0) {
      if (r > t1) return false;
      t0 = std::max(t0, r);
    } else {
      if (r < t0) return false;
      t1 = std::min(t1, r);
    }
    return true;
  };
  return clip(-dx, a.x - (box.x1 - 0.5)) && clip(dx, box.x2 + 0.5 - a.x) &&
         clip(-dy, a.y - (box.y1 - 0.5)) && clip(dy, box.y2 + 0.5 - a.y);
}

double SegmentBoxDistance(const PictureDot& a, const PictureDot& b, const Box& box) {
  // This test has to come first: a segment running right through the box can have both ends and
  // all four corners well away from it.
  if (SegmentMeetsBox(a, b, box)) return 0;
  // Once they are known not to meet, the shortest gap is at an end of the segment or a corner of
  // the box, so those six distances are enough.
  double d = std::min(PointBoxDistance(a.x, a.y, box), PointBoxDistance(b.x, b.y, box));
  const double xs[2] = {box.x1 - 0.5, box.x2 + 0.5};
  const double ys[2] = {box.y1 - 0.5, box.y2 + 0.5};
  for (double x : xs) {
    for (double y : ys) d = std::min(d, DotSegmentDistance(x, y, a, b));
  }
  return d;
}

bool InsideArea(const Box& box) {
  return box.x1 >= kImageLeft && box.x2 <= kImageRight && box.y1 >= 0 && box.y2 <= kPaletteTop - 1;
}

// Why the label of dot `index` (0-based) at (lx, ly) is not clear in one of the label modes;
// "" when it is. Labels of the dots marked in `settled` are taken into account; with
// mind_lines false, the discs and joining lines are not.
std::string LabelProblem(const std::vector<PictureDot>& dots, size_t index, int lx, int ly,
                         const std::vector<bool>& settled, const PixelImage& start,
                         bool mind_lines = true) {
  const bool both = dots.size() <= static_cast<size_t>(kMostLetterDots);
  const int number = static_cast<int>(index + 1);
  for (bool letters : {false, true}) {
    if (letters && !both) break;
    const std::string as = letters ? "as a letter " : "as a number ";
    const Box box = LabelBox(number, lx, ly, letters);
    if (!InsideArea(box)) return as + "lies outside x 104 to 639, y 0 to 367";
    for (size_t j = 0; j < dots.size() && mind_lines; ++j) {
      if (PointBoxDistance(dots[j].x, dots[j].y, box) < kDiscClear)
        return as + "touches the disc of dot " + std::to_string(j + 1);
    }
    for (size_t j = 0; j + 1 < dots.size() && mind_lines; ++j) {
      if (SegmentBoxDistance(dots[j], dots[j + 1], box) < kLineClear)
        return as + "touches the line from dot " + std::to_string(j + 1) + " to dot " +
               std::to_string(j + 2);
    }
    for (size_t j = 0; j < dots.size(); ++j) {
      if (j == index || !settled[j]) continue;
      const Box o = LabelBox(static_cast<int>(j + 1), dots[j].labelX, dots[j].labelY, letters);
      if (box.x1 <= o.x2 + 1 && o.x1 <= box.x2 + 1 && box.y1 <= o.y2 + 1 && o.y1 <= box.y2 + 1)
        return as + "touches the label of dot " + std::to_string(j + 1);
    }
    for (int y = box.y1; y <= box.y2; ++y) {
      for (int x = box.x1; x <= box.x2; ++x) {
        const int c = y < start.height ? start.At(x - kImageLeft, y) : kPaperColour;
        if (!IsLightColour(c))
          return as + "lies on the dark colour " + std::to_string(c) + " of the start image";
      }
    }
  }
  return "";
}

}  // namespace

bool IsPictureStem(const std::string& stem) {
  if (stem.empty() || stem.size() > 8) return false;
  for (char c : stem) {
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-')) return false;
  }
  return true;
}

double PointSegmentDistance(double x, double y, int ax, int ay, int bx, int by) {
  const double vx = bx - ax;
  const double vy = by - ay;
  const double len2 = vx * vx + vy * vy;
  // t is the position of the nearest point along the segment, held to its ends by the clamp. From
  // (0,0) to (10,0), the point (13,4) gives t = 1.3, clamped to 1, and a distance of 5. Coinciding
  // ends would divide by zero, so t is then 0.
  double t = len2 == 0 ? 0 : ((x - ax) * vx + (y - ay) * vy) / len2;
  t = std::clamp(t, 0.0, 1.0);
  const double dx = ax + t * vx - x;
  const double dy = ay + t * vy - y;
  return std::sqrt(dx * dx + dy * dy);
}

// Corners are inclusive. Number 12 at lx 100 covers x 100 to 115 and ten rows; as a letter it
// covers x 105 to 112 and fourteen rows.
Box LabelBox(int number, int lx, int ly, bool letters) {
  if (letters) {
    const int x = lx + (number >= 10 ? 5 : 0);
    return {x, ly, x + 7, ly + 13};
  }
  return {lx, ly, lx + (number >= 10 ? 16 : 8) - 1, ly + 9};
}

bool IsLightColour(int colour) {
  return colour == 7 || (colour >= 9 && colour <= 15);
}

// The places tried are those beside, above, below and at a slant from the disc, in three rings,
// looking outward from the middle of the picture first; then the same further out, then every
// place within kFarthestLabel of the dot, nearest first, which may be inside the shape.
bool PlaceLabels(std::vector<PictureDot>& dots, const PixelImage& start,
                 std::vector<std::string>& warnings, int& error_line, std::string& error,
                 bool over_lines_when_crowded) {
  const bool both = dots.size() <= static_cast<size_t>(kMostLetterDots);
  std::vector<bool> settled(dots.size());
  for (size_t i = 0; i < dots.size(); ++i) settled[i] = dots[i].placed;
  for (size_t i = 0; i < dots.size(); ++i) {
    if (!dots[i].placed) continue;
    const int number = static_cast<int>(i + 1);
    if (!InsideArea(LabelBox(number, dots[i].labelX, dots[i].labelY, false)) ||
        (both && !InsideArea(LabelBox(number, dots[i].labelX, dots[i].labelY, true)))) {
      error_line = dots[i].line;
      error = "the label lies outside x 104 to 639, y 0 to 367";
      return false;
    }
    const std::string problem =
        LabelProblem(dots, i, dots[i].labelX, dots[i].labelY, settled, start);
    if (!problem.empty())
      warnings.push_back("line " + std::to_string(dots[i].line) + ": warning: the label of dot " +
                         std::to_string(number) + " " + problem);
  }
  int left = dots[0].x, right = dots[0].x, top = dots[0].y, bottom = dots[0].y;
  for (const PictureDot& d : dots) {
    left = std::min(left, d.x);
    right = std::max(right, d.x);
    top = std::min(top, d.y);
    bottom = std::max(bottom, d.y);
  }
  const double mid_x = (left + right) / 2.0;
  const double mid_y = (top + bottom) / 2.0;
  for (size_t i = 0; i < dots.size(); ++i) {
    PictureDot& d = dots[i];
    if (d.placed) continue;
    const int number = static_cast<int>(i + 1);
    // The size that holds the label in either mode, measured from its corner.
    const int w = number >= 10 ? 16 : 8;
    const int h = both ? 14 : 10;
    struct Place {
      double turn;  // how far from straight outward
      int order;
      int lx;
      int ly;
    };
    std::vector<Place> places;
    const double outward = std::atan2(d.y - mid_y, d.x - mid_x);
    int order = 0;
    for (int ring = 0; ring < kLabelRings; ++ring) {
      const int near = 6 + 4 * ring;    // beside, above or below the disc
      const int corner = 4 + 4 * ring;  // at a slant
      for (int sy = -1; sy <= 1; ++sy) {
        for (int sx = -1; sx <= 1; ++sx) {
          if (sx == 0 && sy == 0) continue;
          const int gap = sx != 0 && sy != 0 ? corner : near;
          const int lx = sx > 0 ? d.x + gap : sx < 0 ? d.x - gap - w + 1 : d.x - w / 2;
          const int ly = sy > 0 ? d.y + gap : sy < 0 ? d.y - gap - h + 1 : d.y - h / 2;
          double turn = std::fabs(std::atan2(sy, sx) - outward);
          if (turn > kPi) turn = 2 * kPi - turn;
          places.push_back({turn + 10.0 * ring, order++, lx, ly});
        }
      }
    }
    // Every place near the dot, its label's middle nearest to the dot first.
    for (int dy = -kFarthestLabel; dy <= kFarthestLabel; dy += 2) {
      for (int dx = -kFarthestLabel; dx <= kFarthestLabel; dx += 2) {
        places.push_back(
            {1000.0 + std::hypot(dx, dy), order++, d.x + dx - w / 2, d.y + dy - h / 2});
      }
    }
    std::sort(places.begin(), places.end(), [](const Place& a, const Place& b) {
      return a.turn != b.turn ? a.turn < b.turn : a.order < b.order;
    });
    bool found = false;
    for (const Place& p : places) {
      if (LabelProblem(dots, i, p.lx, p.ly, settled, start).empty()) {
        d.labelX = p.lx;
        d.labelY = p.ly;
        settled[i] = true;
        found = true;
        break;
      }
    }
    // Crowded: the nearest place clear of the other labels, on a joining line or a disc.
    for (size_t k = 0; k < places.size() && !found && over_lines_when_crowded; ++k) {
      const Place& p = places[k];
      if (p.turn < 1000.0 || !LabelProblem(dots, i, p.lx, p.ly, settled, start, false).empty())
        continue;
      d.labelX = p.lx;
      d.labelY = p.ly;
      settled[i] = true;
      found = true;
      warnings.push_back("dot " + std::to_string(number) +
                         ": warning: no clear place for its label, which lies over a line");
    }
    if (!found) {
      error_line = d.line;
      error = "no clear place beside the dot for its label; give LABELX LABELY";
      return false;
    }
  }
  for (size_t j = 0; j < dots.size(); ++j) {
    for (size_t i = 0; i + 1 < dots.size(); ++i) {
      if (j == i || j == i + 1) continue;
      if (DotSegmentDistance(dots[j].x, dots[j].y, dots[i], dots[i + 1]) < kSegmentClear) {
        warnings.push_back("line " + std::to_string(dots[j].line) +
                           ": warning: the line from dot " + std::to_string(i + 1) + " to dot " +
                           std::to_string(i + 2) + " passes close to dot " + std::to_string(j + 1));
      }
    }
  }
  return true;
}

std::vector<uint8_t> PackedImage(const PixelImage& image) {
  std::array<uint32_t, 16> rgb{};
  for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = EgaColourRgb(kPaletteValues[i]);
  return PackContainer(EncodePcx(image.width, image.height, image.pixels, rgb));
}

// Labels are written as they stand, so PlaceLabels must have succeeded first. Dot 1 at (200,100),
// labelled at (206,95), becomes "200,100,206,95" and a CR LF; list order gives the numbering.
std::string DotFileText(const std::vector<PictureDot>& dots) {
  std::string text;
  for (const PictureDot& d : dots) {
    text += std::to_string(d.x) + "," + std::to_string(d.y) + "," + std::to_string(d.labelX) + "," +
            std::to_string(d.labelY) + "\r\n";
  }
  return text;
}

}  // namespace zz::tool
