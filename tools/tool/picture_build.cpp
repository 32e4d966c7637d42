// The picture builder: picture turns a small readable source into the three files of one
// picture, STEM.DOT (the dots in joining order with their labels), STEM.1 (the start image) and
// STEM.2 (the finished drawing that is coloured in).
//
// Both images are drawn with the game's own drawing services on a white screen and cut from it
// at (104, 0), where the game draws them, so the shapes of a source use screen coordinates just
// as its dots do. Each image is then written as a PCX and packed into the picture container.
// Labels without a place of their own are put beside their dot, clear of every disc, joining
// line and other label; labels given a place are checked the same way and warned about.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "commands.h"
#include "files/pack.h"
#include "files/pcx.h"
#include "platform/host/headless/headless_host.h"
#include "platform/machine.h"
#include "platform/screen.h"
#include "ui/sprites.h"

namespace zz::tool {
namespace {

using Bytes = std::vector<uint8_t>;

constexpr int kImageLeft = 104;  // the game draws pictures from byte column 13
constexpr int kImageRight = 639;
constexpr int kImageWidth = kImageRight - kImageLeft + 1;  // 536
constexpr int kPlayHeight = 368;  // rows above the colouring palette, where dots may lie
constexpr int kTallestImage = 480;
constexpr int kDiscRadius = 3;
constexpr int kMostDots = 99;
constexpr int kMostLetterDots = 26;
constexpr int kMostPen = 4;
constexpr int kLargestRadius = 600;
constexpr int kStartColour = 7;        // light grey until a colour line says otherwise
constexpr int kDotColour = 12;         // the discs of the dots; a start image must not use it
constexpr int kLineColour = 0;         // the finished drawing's lines
constexpr int kPaperColour = 15;       // white, also the finished drawing's second colour
constexpr double kDiscClear = 4.5;     // centre to label: the disc, then a free pixel
constexpr double kLineClear = 1.5;     // joining line to label: the line, then a free pixel
constexpr double kSegmentClear = 6.0;  // joining line to another dot's centre

struct SourceDot {
  int x = 0;
  int y = 0;
  int labelX = 0;
  int labelY = 0;
  bool placed = false;  // the source gives the label's place
  int line = 0;
};

struct Shape {
  std::string kind;
  std::vector<int> numbers;
  int colour = 0;
  int pen = 1;
  int line = 0;
};

struct Section {
  bool present = false;
  int height = kPlayHeight;
  std::vector<Shape> shapes;
};

struct Source {
  std::string name;
  std::vector<SourceDot> dots;
  Section start;
  Section finished;
};

struct SourceError {
  int line = 0;  // 0: the source as a whole
  std::string message;
};

// The shapes a section may hold and the numbers each takes.
struct ShapeKind {
  const char* name;
  int numbers;         // how many; for a point list the least, in pairs
  bool point_list;     // any number of X Y pairs from `numbers` on
  bool centred;        // X Y then radii (and angles): only the first pair is a point
  const char* layout;  // for the help and the messages
};

const ShapeKind kShapeKinds[] = {
    {"line", 4, false, false, "X1 Y1 X2 Y2"},
    {"polyline", 4, true, false, "X1 Y1 X2 Y2 ..."},
    {"polygon", 6, true, false, "X1 Y1 X2 Y2 X3 Y3 ..."},
    {"rect", 4, false, false, "X1 Y1 X2 Y2"},
    {"circle", 3, false, true, "X Y R"},
    {"ellipse", 4, false, true, "X Y RX RY"},
    {"arc", 6, false, true, "X Y RX RY FROM TO"},
    {"chord", 6, false, true, "X Y RX RY FROM TO"},
    {"fill-rect", 4, false, false, "X1 Y1 X2 Y2"},
    {"fill-circle", 3, false, true, "X Y R"},
    {"fill-ellipse", 4, false, true, "X Y RX RY"},
    {"fill-polygon", 6, true, false, "X1 Y1 X2 Y2 X3 Y3 ..."},
};

const ShapeKind* FindShapeKind(const std::string& name) {
  for (const ShapeKind& k : kShapeKinds) {
    if (name == k.name) return &k;
  }
  return nullptr;
}

bool ParseWhole(const std::string& word, int& value) {
  char* end = nullptr;
  const long v = std::strtol(word.c_str(), &end, 10);
  if (word.empty() || *end != '\0' || v < -32768 || v > 32767) return false;
  value = static_cast<int>(v);
  return true;
}

// A name the game's file search lists as it is: one to eight capitals, digits, _ or -.
bool IsPictureStem(const std::string& stem) {
  if (stem.empty() || stem.size() > 8) return false;
  for (char c : stem) {
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-')) return false;
  }
  return true;
}

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

class SourceReader {
 public:
  bool Read(const std::string& text, Source& source, SourceError& error) {
    std::istringstream lines(text);
    std::string raw;
    Section* section = nullptr;
    int colour = kStartColour;
    int pen = 1;
    while (std::getline(lines, raw)) {
      ++line_;
      const size_t hash = raw.find('#');
      if (hash != std::string::npos) raw.erase(hash);
      std::istringstream in(raw);
      std::vector<std::string> words;
      for (std::string w; in >> w;) words.push_back(w);
      if (words.empty()) continue;
      const std::string& what = words[0];
      std::vector<int> numbers;
      bool name_line = what == "name";
      for (size_t k = 1; k < words.size() && !name_line; ++k) {
        int v = 0;
        if (!ParseWhole(words[k], v)) return Fail(error, "\"" + words[k] + "\" is not a number");
        numbers.push_back(v);
      }
      if (what == "name") {
        if (words.size() != 2) return Fail(error, "name takes one word, as in name HOUSE");
        source.name = Upper(words[1]);
        if (!IsPictureStem(source.name))
          return Fail(error, "a name is 1 to 8 letters, digits, _ or -");
      } else if (what == "dot") {
        if (numbers.size() != 2 && numbers.size() != 4)
          return Fail(error, "dot takes X Y, or X Y LABELX LABELY");
        if (!ReadDot(numbers, source, error)) return false;
      } else if (what == "start" || what == "finished") {
        Section& s = what == "start" ? source.start : source.finished;
        if (s.present) return Fail(error, "the source has a second " + what + " section");
        if (numbers.size() > 1) return Fail(error, what + " takes at most the image's height");
        if (numbers.size() == 1) s.height = numbers[0];
        if (s.height < kPlayHeight || s.height > kTallestImage)
          return Fail(error, "an image is 368 to 480 rows high");
        s.present = true;
        section = &s;
        colour = what == "start" ? kStartColour : kLineColour;
        pen = 1;
      } else if (what == "colour") {
        if (section == nullptr)
          return Fail(error, "colour stands inside a start or finished section");
        if (numbers.size() != 1) return Fail(error, "colour takes one number");
        colour = numbers[0];
        if (section == &source.start && (colour < 1 || colour > 15 || colour == kDotColour))
          return Fail(error,
                      "the start image takes colours 1 to 15 but 12, the dots' colour (0 is "
                      "the finished lines')");
        if (section == &source.finished && colour != kLineColour && colour != kPaperColour)
          return Fail(error, "the finished drawing is black (0) on white (15)");
      } else if (what == "pen") {
        if (section == nullptr) return Fail(error, "pen stands inside a start or finished section");
        if (numbers.size() != 1 || numbers[0] < 1 || numbers[0] > kMostPen)
          return Fail(error, "pen takes a width of 1 to 4 pixels");
        pen = numbers[0];
      } else if (const ShapeKind* kind = FindShapeKind(what)) {
        if (section == nullptr)
          return Fail(error, what + " stands inside a start or finished section");
        if (!CheckShape(*kind, numbers, section->height, error)) return false;
        section->shapes.push_back({what, numbers, colour, pen, line_});
      } else {
        return Fail(error, "\"" + what + "\" is not a line of a picture source");
      }
    }
    line_ = 0;
    if (source.dots.empty()) return Fail(error, "the source has no dot");
    if (!source.finished.present || source.finished.shapes.empty())
      return Fail(error, "the source has no finished drawing");
    return true;
  }

 private:
  bool Fail(SourceError& error, const std::string& message) const {
    error = {line_, message};
    return false;
  }

  bool ReadDot(const std::vector<int>& n, Source& source, SourceError& error) {
    if (source.dots.size() >= static_cast<size_t>(kMostDots))
      return Fail(error, "a picture has at most 99 dots");
    SourceDot d;
    d.x = n[0];
    d.y = n[1];
    d.line = line_;
    if (d.x - kDiscRadius < kImageLeft || d.x + kDiscRadius > kImageRight ||
        d.y - kDiscRadius < 0 || d.y + kDiscRadius > kPlayHeight - 1)
      return Fail(error, "a dot's disc lies within x 107 to 636 and y 3 to 364");
    if (n.size() == 4) {
      d.labelX = n[2];
      d.labelY = n[3];
      d.placed = true;
    }
    source.dots.push_back(d);
    return true;
  }

  bool CheckShape(const ShapeKind& kind, const std::vector<int>& n, int height,
                  SourceError& error) const {
    const std::string usage = std::string(kind.name) + " takes " + kind.layout;
    if (kind.point_list ? (n.size() < static_cast<size_t>(kind.numbers) || n.size() % 2 != 0)
                        : n.size() != static_cast<size_t>(kind.numbers))
      return Fail(error, usage);
    const size_t points = kind.centred ? 2 : n.size();
    for (size_t k = 0; k < points; k += 2) {
      if (n[k] < kImageLeft || n[k] > kImageRight || n[k + 1] < 0 || n[k + 1] >= height)
        return Fail(error, "the point " + std::to_string(n[k]) + " " + std::to_string(n[k + 1]) +
                               " is off the image (x 104 to 639, y 0 to " +
                               std::to_string(height - 1) + ")");
    }
    if (kind.centred) {
      const size_t radii = kind.numbers == 3 ? 1 : 2;
      for (size_t k = 2; k < 2 + radii; ++k) {
        if (n[k] < 1 || n[k] > kLargestRadius) return Fail(error, "a radius is 1 to 600");
      }
      if (kind.numbers == 6) {
        if (n[4] < -720 || n[4] > 720 || n[5] < -720 || n[5] > 720)
          return Fail(error, "angles are degrees from -720 to 720");
        if (n[4] == n[5]) return Fail(error, "an arc runs from one angle to another");
      }
    }
    return true;
  }

  int line_ = 0;
};

// ---- drawing ----

using Point = std::pair<int, int>;

// A line pen pixels wide: copies side by side across the line's run.
void PenLine(Machine& m, Point a, Point b, int pen, int colour) {
  const bool steep = std::abs(b.second - a.second) > std::abs(b.first - a.first);
  for (int k = 0; k < pen; ++k) {
    const int o = k - (pen - 1) / 2;
    if (steep) {
      DrawLine(m, a.first + o, a.second, b.first + o, b.second, colour);
    } else {
      DrawLine(m, a.first, a.second + o, b.first, b.second + o, colour);
    }
  }
}

void PenPath(Machine& m, const std::vector<Point>& points, bool closed, int pen, int colour) {
  for (size_t k = 0; k + 1 < points.size(); ++k) PenLine(m, points[k], points[k + 1], pen, colour);
  if (closed && points.size() > 2) PenLine(m, points.back(), points.front(), pen, colour);
}

// Points of an ellipse from angle `from` to `to`, in degrees counter-clockwise as seen on the
// screen from the right, about 3 pixels apart. The whole ellipse when `whole`.
std::vector<Point> EllipsePoints(int cx, int cy, int rx, int ry, int from, int to, bool whole) {
  double span = whole ? 360.0 : static_cast<double>(to - from);
  while (span <= 0) span += 360.0;
  while (span > 360.0) span -= 360.0;
  const double length = 3.14159265358979 * (rx + ry) * span / 360.0;
  const int steps = std::max(8, static_cast<int>(std::ceil(length / 3.0)));
  std::vector<Point> points;
  for (int k = 0; k <= steps; ++k) {
    const double a = (from + span * k / steps) * 3.14159265358979 / 180.0;
    points.emplace_back(static_cast<int>(std::lround(cx + rx * std::cos(a))),
                        static_cast<int>(std::lround(cy - ry * std::sin(a))));
  }
  if (whole) points.back() = points.front();
  return points;
}

std::vector<Point> PointList(const std::vector<int>& n) {
  std::vector<Point> points;
  for (size_t k = 0; k + 1 < n.size(); k += 2) points.emplace_back(n[k], n[k + 1]);
  return points;
}

// Fills a polygon row by row between its edges (taken at each row's middle), then draws its
// outline so that the edges belong to it.
void FillPolygon(Machine& m, const std::vector<Point>& points, int colour) {
  int top = points[0].second;
  int bottom = top;
  for (const Point& p : points) {
    top = std::min(top, p.second);
    bottom = std::max(bottom, p.second);
  }
  for (int y = top; y <= bottom; ++y) {
    const double row = y + 0.5;
    std::vector<double> xs;
    for (size_t k = 0; k < points.size(); ++k) {
      const Point& a = points[k];
      const Point& b = points[(k + 1) % points.size()];
      if ((a.second <= row) == (b.second <= row)) continue;
      xs.push_back(a.first + (row - a.second) * (b.first - a.first) / (b.second - a.second));
    }
    std::sort(xs.begin(), xs.end());
    for (size_t k = 0; k + 1 < xs.size(); k += 2) {
      const int x1 = static_cast<int>(std::ceil(xs[k] - 0.5));
      const int x2 = static_cast<int>(std::floor(xs[k + 1] - 0.5));
      if (x1 <= x2) FillBox(m, x1, y, x2, y, colour);
    }
  }
  PenPath(m, points, true, 1, colour);
}

void DrawShape(Machine& m, const Shape& s) {
  const std::vector<int>& n = s.numbers;
  const int c = s.colour;
  if (s.kind == "line") {
    PenLine(m, {n[0], n[1]}, {n[2], n[3]}, s.pen, c);
  } else if (s.kind == "polyline" || s.kind == "polygon") {
    PenPath(m, PointList(n), s.kind == "polygon", s.pen, c);
  } else if (s.kind == "rect") {
    PenPath(m, {{n[0], n[1]}, {n[2], n[1]}, {n[2], n[3]}, {n[0], n[3]}}, true, s.pen, c);
  } else if (s.kind == "circle" && s.pen == 1) {
    DrawCircle(m, n[0], n[1], n[2], c);
  } else if (s.kind == "circle") {
    PenPath(m, EllipsePoints(n[0], n[1], n[2], n[2], 0, 360, true), false, s.pen, c);
  } else if (s.kind == "ellipse") {
    PenPath(m, EllipsePoints(n[0], n[1], n[2], n[3], 0, 360, true), false, s.pen, c);
  } else if (s.kind == "arc" || s.kind == "chord") {
    PenPath(m, EllipsePoints(n[0], n[1], n[2], n[3], n[4], n[5], false), s.kind == "chord", s.pen,
            c);
  } else if (s.kind == "fill-rect") {
    FillBox(m, n[0], n[1], n[2], n[3], c);
  } else if (s.kind == "fill-circle") {
    const int r = n[2];
    for (int dy = -r; dy <= r; ++dy) {
      int dx = 0;
      while ((dx + 1) * (dx + 1) + dy * dy <= r * r + r) ++dx;
      FillBox(m, n[0] - dx, n[1] + dy, n[0] + dx, n[1] + dy, c);
    }
  } else if (s.kind == "fill-ellipse") {
    const int ry = n[3];
    for (int dy = -ry; dy <= ry; ++dy) {
      const double t = static_cast<double>(dy) / ry;
      const int dx = static_cast<int>(std::floor(n[2] * std::sqrt(1.0 - t * t) + 0.5));
      FillBox(m, n[0] - dx, n[1] + dy, n[0] + dx, n[1] + dy, c);
    }
  } else if (s.kind == "fill-polygon") {
    FillPolygon(m, PointList(n), c);
  }
}

// Where thick lines meet at a sharp corner they can shut in a white speck that no fill could
// reach usefully: white pockets of at most kLargestSpeck pixels, away from the image's edges,
// become part of the lines.
constexpr size_t kLargestSpeck = 4;

void FillSpecks(std::vector<uint8_t>& pixels, int height) {
  std::vector<uint8_t> seen(pixels.size(), 0);
  for (size_t start = 0; start < pixels.size(); ++start) {
    if (seen[start] || pixels[start] != kPaperColour) continue;
    std::vector<size_t> region{start};
    seen[start] = 1;
    bool open = false;
    for (size_t k = 0; k < region.size(); ++k) {
      const int x = static_cast<int>(region[k] % kImageWidth);
      const int y = static_cast<int>(region[k] / kImageWidth);
      if (x == 0 || y == 0 || x == kImageWidth - 1 || y == height - 1) open = true;
      const int next[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
      for (const auto& n : next) {
        if (n[0] < 0 || n[1] < 0 || n[0] >= kImageWidth || n[1] >= height) continue;
        const size_t at = static_cast<size_t>(n[1]) * kImageWidth + static_cast<size_t>(n[0]);
        if (seen[at] || pixels[at] != kPaperColour) continue;
        seen[at] = 1;
        region.push_back(at);
      }
    }
    if (open || region.size() > kLargestSpeck) continue;
    for (size_t at : region) pixels[at] = kLineColour;
  }
}

// The section's shapes in order on white, cut from the screen at (104, 0).
std::vector<uint8_t> DrawImage(const Section& section, bool fill_specks) {
  HeadlessHost host;
  Machine m(host);
  SetGraphicsMode(m);
  FillBox(m, 0, 0, kScreenWidth - 1, kScreenHeight - 1, kPaperColour);
  for (const Shape& s : section.shapes) DrawShape(m, s);
  std::vector<uint8_t> pixels;
  pixels.reserve(static_cast<size_t>(kImageWidth) * static_cast<size_t>(section.height));
  for (int y = 0; y < section.height; ++y) {
    const auto row = m.screen.pixels.begin() + y * kScreenWidth;
    pixels.insert(pixels.end(), row + kImageLeft, row + kImageRight + 1);
  }
  if (fill_specks) FillSpecks(pixels, section.height);
  return pixels;
}

Bytes PackedImage(const Section& section, bool fill_specks) {
  std::array<uint32_t, 16> rgb{};
  for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = EgaColourRgb(kPaletteValues[i]);
  return PackContainer(
      EncodePcx(kImageWidth, section.height, DrawImage(section, fill_specks), rgb));
}

// ---- labels ----

// The pixels a label may cover, inclusive: digits of 8 x 10, and for a picture that may show
// letters the 8 x 14 letter too, five pixels further right from dot 10 on.
struct Box {
  int x1 = 0;
  int y1 = 0;
  int x2 = 0;
  int y2 = 0;
};

Box LabelBox(int number, int lx, int ly, bool letters) {
  int w = number >= 10 ? 16 : 8;
  int h = 10;
  if (letters) {
    w = std::max(w, (number >= 10 ? 5 : 0) + 8);
    h = 14;
  }
  return {lx, ly, lx + w - 1, ly + h - 1};
}

// Distance from a point to the box's pixels, each pixel a unit square around its centre.
double PointBoxDistance(double x, double y, const Box& b) {
  const double dx = std::max({b.x1 - 0.5 - x, 0.0, x - b.x2 - 0.5});
  const double dy = std::max({b.y1 - 0.5 - y, 0.0, y - b.y2 - 0.5});
  return std::sqrt(dx * dx + dy * dy);
}

double PointSegmentDistance(double x, double y, const SourceDot& a, const SourceDot& b) {
  const double vx = b.x - a.x;
  const double vy = b.y - a.y;
  const double len2 = vx * vx + vy * vy;
  double t = len2 == 0 ? 0 : ((x - a.x) * vx + (y - a.y) * vy) / len2;
  t = std::clamp(t, 0.0, 1.0);
  const double dx = a.x + t * vx - x;
  const double dy = a.y + t * vy - y;
  return std::sqrt(dx * dx + dy * dy);
}

// True when the segment passes through the box (Liang-Barsky clipping).
bool SegmentMeetsBox(const SourceDot& a, const SourceDot& b, const Box& box) {
  double t0 = 0;
  double t1 = 1;
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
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

double SegmentBoxDistance(const SourceDot& a, const SourceDot& b, const Box& box) {
  if (SegmentMeetsBox(a, b, box)) return 0;
  double d = std::min(PointBoxDistance(a.x, a.y, box), PointBoxDistance(b.x, b.y, box));
  const double xs[2] = {box.x1 - 0.5, box.x2 + 0.5};
  const double ys[2] = {box.y1 - 0.5, box.y2 + 0.5};
  for (double x : xs) {
    for (double y : ys) d = std::min(d, PointSegmentDistance(x, y, a, b));
  }
  return d;
}

// Why the label of dot `index` (0-based) in `box` is not clear; "" when it is. Labels of the
// dots marked in `settled` are taken into account.
std::string LabelProblem(const std::vector<SourceDot>& dots, size_t index, const Box& box,
                         const std::vector<bool>& settled, bool letters) {
  if (box.x1 < kImageLeft || box.x2 > kImageRight || box.y1 < 0 || box.y2 > kPlayHeight - 1)
    return "lies outside x 104 to 639, y 0 to 367";
  for (size_t j = 0; j < dots.size(); ++j) {
    if (PointBoxDistance(dots[j].x, dots[j].y, box) < kDiscClear)
      return "touches the disc of dot " + std::to_string(j + 1);
  }
  for (size_t j = 0; j + 1 < dots.size(); ++j) {
    if (SegmentBoxDistance(dots[j], dots[j + 1], box) < kLineClear)
      return "touches the line from dot " + std::to_string(j + 1) + " to dot " +
             std::to_string(j + 2);
  }
  for (size_t j = 0; j < dots.size(); ++j) {
    if (j == index || !settled[j]) continue;
    const Box o = LabelBox(static_cast<int>(j + 1), dots[j].labelX, dots[j].labelY, letters);
    if (box.x1 <= o.x2 + 1 && o.x1 <= box.x2 + 1 && box.y1 <= o.y2 + 1 && o.y1 <= box.y2 + 1)
      return "touches the label of dot " + std::to_string(j + 1);
  }
  return "";
}

// Places every label the source leaves open: the first clear place of those beside the dot,
// looking outward from the middle of the picture first. Warns about given labels that are not
// clear, and about joining lines that pass close to another dot.
bool PlaceLabels(std::vector<SourceDot>& dots, const std::string& source_name, SourceError& error) {
  const bool letters = dots.size() <= static_cast<size_t>(kMostLetterDots);
  auto warn = [&](int line, const std::string& message) {
    std::fprintf(stderr, "zigzaggo-tool: %s: line %d: warning: %s\n", source_name.c_str(), line,
                 message.c_str());
  };
  std::vector<bool> settled(dots.size());
  for (size_t i = 0; i < dots.size(); ++i) settled[i] = dots[i].placed;
  for (size_t i = 0; i < dots.size(); ++i) {
    if (!dots[i].placed) continue;
    const Box box = LabelBox(static_cast<int>(i + 1), dots[i].labelX, dots[i].labelY, letters);
    if (box.x1 < kImageLeft || box.x2 > kImageRight || box.y1 < 0 || box.y2 > kPlayHeight - 1) {
      error = {dots[i].line, "the label lies outside x 104 to 639, y 0 to 367"};
      return false;
    }
    const std::string problem = LabelProblem(dots, i, box, settled, letters);
    if (!problem.empty())
      warn(dots[i].line, "the label of dot " + std::to_string(i + 1) + " " + problem);
  }
  int left = dots[0].x, right = dots[0].x, top = dots[0].y, bottom = dots[0].y;
  for (const SourceDot& d : dots) {
    left = std::min(left, d.x);
    right = std::max(right, d.x);
    top = std::min(top, d.y);
    bottom = std::max(bottom, d.y);
  }
  const double mid_x = (left + right) / 2.0;
  const double mid_y = (top + bottom) / 2.0;
  for (size_t i = 0; i < dots.size(); ++i) {
    SourceDot& d = dots[i];
    if (d.placed) continue;
    const Box size = LabelBox(static_cast<int>(i + 1), 0, 0, letters);
    const int w = size.x2 + 1;
    const int h = size.y2 + 1;
    struct Place {
      double turn;  // how far from straight outward
      int order;
      int lx;
      int ly;
    };
    std::vector<Place> places;
    const double outward = std::atan2(d.y - mid_y, d.x - mid_x);
    int order = 0;
    for (int ring = 0; ring < 3; ++ring) {
      const int near = 6 + 4 * ring;    // beside, above or below the disc
      const int corner = 4 + 4 * ring;  // at a slant
      for (int sy = -1; sy <= 1; ++sy) {
        for (int sx = -1; sx <= 1; ++sx) {
          if (sx == 0 && sy == 0) continue;
          const int gap = sx != 0 && sy != 0 ? corner : near;
          const int lx = sx > 0 ? d.x + gap : sx < 0 ? d.x - gap - w + 1 : d.x - w / 2;
          const int ly = sy > 0 ? d.y + gap : sy < 0 ? d.y - gap - h + 1 : d.y - h / 2;
          double turn = std::fabs(std::atan2(sy, sx) - outward);
          if (turn > 3.14159265358979) turn = 2 * 3.14159265358979 - turn;
          places.push_back({turn + 10.0 * ring, order++, lx, ly});
        }
      }
    }
    std::sort(places.begin(), places.end(), [](const Place& a, const Place& b) {
      return a.turn != b.turn ? a.turn < b.turn : a.order < b.order;
    });
    bool found = false;
    for (const Place& p : places) {
      const Box box = LabelBox(static_cast<int>(i + 1), p.lx, p.ly, letters);
      if (LabelProblem(dots, i, box, settled, letters).empty()) {
        d.labelX = p.lx;
        d.labelY = p.ly;
        settled[i] = true;
        found = true;
        break;
      }
    }
    if (!found) {
      error = {d.line, "no clear place beside the dot for its label; give LABELX LABELY"};
      return false;
    }
  }
  for (size_t j = 0; j < dots.size(); ++j) {
    for (size_t i = 0; i + 1 < dots.size(); ++i) {
      if (j == i || j == i + 1) continue;
      if (PointSegmentDistance(dots[j].x, dots[j].y, dots[i], dots[i + 1]) < kSegmentClear) {
        warn(dots[j].line, "the line from dot " + std::to_string(i + 1) + " to dot " +
                               std::to_string(i + 2) + " passes close to dot " +
                               std::to_string(j + 1));
      }
    }
  }
  return true;
}

std::string DotFile(const std::vector<SourceDot>& dots) {
  std::string text;
  for (const SourceDot& d : dots) {
    text += std::to_string(d.x) + "," + std::to_string(d.y) + "," + std::to_string(d.labelX) + "," +
            std::to_string(d.labelY) + "\r\n";
  }
  return text;
}

}  // namespace

int PictureBuild(const Args& args) {
  static const std::string kHelp = [] {
    std::string h =
        "usage: zigzaggo-tool picture SRC.txt OUTDIR\n"
        "Builds the picture described by SRC.txt into OUTDIR: STEM.DOT (the dots), STEM.1 (the\n"
        "start image) and STEM.2 (the finished drawing), STEM being the source's name line or\n"
        "else its file name, in capitals. One statement a line; # starts a comment.\n"
        "  name STEM                 1 to 8 letters, digits, _ or -\n"
        "  dot X Y [LABELX LABELY]   the next dot in joining order (at most 99; letters as\n"
        "                            labels need at most 26) and its label's top left corner;\n"
        "                            without one the label is put beside the dot\n"
        "  start [HEIGHT]            the shapes of the start image follow (light colours)\n"
        "  finished [HEIGHT]         the shapes of the finished black line drawing follow\n"
        "  colour N                  start: 1 to 15 but 12 (default 7); finished: 0 or 15\n"
        "  pen N                     line width 1 to 4 (default 1)\n"
        "Shapes, drawn in order in screen pixels (the images lie at x 104 to 639, y 0 to\n"
        "HEIGHT - 1; HEIGHT 368 to 480, default 368; angles in degrees counter-clockwise from\n"
        "the right):\n";
    for (const ShapeKind& k : kShapeKinds) {
      char line[120];
      std::snprintf(line, sizeof line, "  %-13s %s\n", k.name, k.layout);
      h += line;
    }
    h += "Labels and joining lines that come too close to a disc, a line or a label are warned\n"
         "about. A source that cannot be built is refused with its line number and exit 1.\n";
    return h;
  }();
  if (WantsHelp(args, kHelp.c_str())) return 0;
  if (args.size() != 2) return Fail("picture needs SRC.txt and OUTDIR (see --help)");
  Bytes text;
  if (!ReadFileBytes(args[0], text)) return Fail("cannot read " + args[0]);
  Source source;
  SourceError error;
  SourceReader reader;
  bool ok = reader.Read(std::string(text.begin(), text.end()), source, error);
  if (ok && source.name.empty()) {
    source.name = Upper(std::filesystem::path(args[0]).stem().string());
    if (!IsPictureStem(source.name)) {
      error = {0, "the file name makes no 8.3 name; give the picture a name line"};
      ok = false;
    }
  }
  if (ok) ok = PlaceLabels(source.dots, args[0], error);
  if (!ok) {
    if (error.line > 0)
      return Fail(args[0] + ": line " + std::to_string(error.line) + ": " + error.message);
    return Fail(args[0] + ": " + error.message);
  }
  const std::string dot_text = DotFile(source.dots);
  const Bytes start = PackedImage(source.start, false);
  const Bytes finished = PackedImage(source.finished, true);
  std::error_code ec;
  std::filesystem::create_directories(args[1], ec);
  const std::string stem = (std::filesystem::path(args[1]) / source.name).string();
  if (!WriteFileBytes(stem + ".DOT", Bytes(dot_text.begin(), dot_text.end())) ||
      !WriteFileBytes(stem + ".1", start) || !WriteFileBytes(stem + ".2", finished))
    return Fail("cannot write the picture's files in " + args[1]);
  std::printf("%s: %zu dots, start 536 x %d, finished 536 x %d\n", source.name.c_str(),
              source.dots.size(), source.start.height, source.finished.height);
  return 0;
}

}  // namespace zz::tool
