// The picture builder: picture turns a small readable source into the three files of one
// picture, STEM.DOT (the dots in joining order with their labels), STEM.1 (the start image) and
// STEM.2 (the finished drawing that is coloured in); image turns a source of shapes alone into
// one packed image, such as the title picture.
//
// Both images of a picture are drawn with the game's own drawing services on a white screen and
// cut from it at (104, 0), where the game draws them, so the shapes of a source use screen
// coordinates just as its dots do. Each image is then written as a PCX and packed into the
// picture container. Labels without a place of their own are put beside their dot, clear of
// every disc, joining line and other label, on light pixels of the start image; labels given a
// place are checked the same way and warned about.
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
#include "picture_tools.h"
#include "platform/host/headless/headless_host.h"
#include "platform/machine.h"
#include "platform/screen.h"
#include "platform/text.h"
#include "play/labels.h"

namespace zz::tool {
namespace {

using Bytes = std::vector<uint8_t>;

// Read applies this limit to every pen line. PenLine draws one copy of a line for each pixel of
// width, so the limit also bounds the drawing work per stroke.
constexpr int kMostPen = 4;
// The bound for each radius of a centred shape. It also keeps the squares that fill-circle adds up
// small: 600 * 600 + 600 is 360600, far below the limit of an int.
constexpr int kLargestRadius = 600;
constexpr int kLargestScale = 16;
constexpr int kStartColour = 7;  // light grey until a colour line says otherwise

// One drawing step as DrawShape takes it. Colour and pen are copied in when the line is read, and
// by then bezier, curve and path kinds have been turned into plain point-list kinds.
struct Shape {
  std::string kind;
  // What these mean depends on the kind, as laid out in kShapeKinds. For paths the list stays
  // empty until ReadPath fills it with the finished points.
  std::vector<int> numbers;
  std::string text;  // the letters of a text shape
  int colour = 0;
  int pen = 1;
};

struct Section {
  // Set when the section's line is read. It lets a second start or finished line be refused and a
  // missing finished drawing be noticed at the end.
  bool present = false;
  int height = kPaletteTop;
  std::vector<Shape> shapes;
};

// The result of SourceReader::Read. Only the dots and the finished section are required: without a
// start section the start image is plain white at the default height, and an empty name is
// replaced later by the file's own name.
struct Source {
  std::string name;
  // The order of the dot lines in the source is the joining order, so this list must not be
  // sorted.
  std::vector<PictureDot> dots;
  Section start;
  Section finished;  // also the one section of a plain image
};

// Filled in at the first failure, which ends the reading. SourceFailure turns it into the message
// the user sees.
struct SourceError {
  int line = 0;  // 0: the source as a whole
  std::string message;
};

// Where a source draws: a picture's images from x 104, a plain image from x 0.
struct Canvas {
  // Decides which statements are allowed and whether dots are required. When it is false, the
  // whole source is one section and begins without a section line.
  bool picture = true;
  int left = kImageLeft;
  // The last column, not one past it: a plain image is right + 1 pixels wide.
  int right = kImageRight;
  int height = kPaletteTop;  // a plain image's; a picture's sections say their own
};

// The shapes a section may hold and the numbers each takes.
struct ShapeKind {
  const char* name;
  int numbers;         // how many; for a point list the least, in pairs
  int or_numbers;      // another count the shape also takes (0: none)
  bool point_list;     // any number of X Y pairs from `numbers` on
  bool centred;        // X Y then radii (and angles): only the first pair is a point
  const char* layout;  // for the help and the messages
};

// Parser, messages and help all read this table, but a new row also needs a branch in DrawShape,
// or one in Flattened that turns it into a kind DrawShape knows; otherwise it is accepted and
// draws nothing. The counts in the path rows are not checked, since ReadPath does its own
// counting.
const ShapeKind kShapeKinds[] = {
    {"line", 4, 0, false, false, "X1 Y1 X2 Y2"},
    {"polyline", 4, 0, true, false, "X1 Y1 X2 Y2 ..."},
    {"polygon", 6, 0, true, false, "X1 Y1 X2 Y2 X3 Y3 ..."},
    {"rect", 4, 0, false, false, "X1 Y1 X2 Y2"},
    {"circle", 3, 0, false, true, "X Y R"},
    {"ellipse", 4, 0, false, true, "X Y RX RY"},
    {"arc", 6, 0, false, true, "X Y RX RY FROM TO"},
    {"chord", 6, 0, false, true, "X Y RX RY FROM TO"},
    {"bezier", 6, 8, false, false, "X1 Y1 CX CY X2 Y2, or X1 Y1 C1X C1Y C2X C2Y X2 Y2"},
    {"curve", 4, 0, true, false, "X1 Y1 X2 Y2 ... (smooth, through the points)"},
    {"closed-curve", 6, 0, true, false, "X1 Y1 X2 Y2 X3 Y3 ... (smooth, round to the first)"},
    {"path", 2, 0, false, false,
     "X Y, then: [to] X Y | quad CX CY X Y | cubic C1X C1Y C2X C2Y X Y"},
    {"closed-path", 2, 0, false, false, "as path, closed back to its first point"},
    {"fill-rect", 4, 0, false, false, "X1 Y1 X2 Y2"},
    {"fill-circle", 3, 0, false, true, "X Y R"},
    {"fill-ellipse", 4, 0, false, true, "X Y RX RY"},
    {"fill-polygon", 6, 0, true, false, "X1 Y1 X2 Y2 X3 Y3 ..."},
    {"fill-curve", 6, 0, true, false, "X1 Y1 X2 Y2 X3 Y3 ... (as closed-curve, filled)"},
    {"fill-path", 2, 0, false, false, "as path, closed and filled"},
    {"text", 3, 0, false, true, "X Y SCALE LETTERS... (the 8 x 14 font, SCALE 1 to 16)"},
};

// Returns null for a word that is no shape, which Read uses as its last test before refusing the
// line. The pointer leads into the constant table, so it stays valid.
const ShapeKind* FindShapeKind(const std::string& name) {
  for (const ShapeKind& k : kShapeKinds) {
    if (name == k.name) return &k;
  }
  return nullptr;
}

// Path lines mix step words with numbers, so they skip the general number parsing and CheckShape
// and go through ReadPath instead.
bool IsPath(const std::string& kind) {
  return kind == "path" || kind == "closed-path" || kind == "fill-path";
}

// The signed 16-bit range leaves ample room in an int for the sums and products made from
// coordinates before and after they are checked against the image.
bool ParseWhole(const std::string& word, int& value) {
  return ParseInt(word, -32768, 32767, value);
}

// ---- curves ----

using Point = std::pair<int, int>;
// An unrounded point. Curve arithmetic stays in doubles and is rounded once, in AddPoint, so
// errors do not build up along a curve.
struct Real {
  double x;
  double y;
};

void AddPoint(std::vector<Point>& points, double x, double y) {
  const Point p{static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y))};
  if (points.empty() || points.back() != p) points.push_back(p);
}

// A Bezier curve of 3 (quadratic) or 4 (cubic) control points, as points about 3 pixels apart
// after the first, which the caller has already added.
void AddBezier(std::vector<Point>& points, const std::vector<Real>& c) {
  double length = 0;
  for (size_t k = 1; k < c.size(); ++k)
    length += std::hypot(c[k].x - c[k - 1].x, c[k].y - c[k - 1].y);
  // The straight run through the control points is never shorter than the curve, so steps of a
  // third of it keep the points about 3 pixels apart or closer. Control points 0 0, 30 0, 30 30
  // give a length of 60 and so 20 steps; tiny curves still get 4.
  const int steps = std::max(4, static_cast<int>(std::ceil(length / 3.0)));
  // Starts at 1 because t = 0 is the point the caller added. At the last step t is exactly 1, so
  // the curve ends on its last control point and the next piece joins without a gap.
  for (int k = 1; k <= steps; ++k) {
    const double t = static_cast<double>(k) / steps;
    const double u = 1 - t;
    double x = 0;
    double y = 0;
    // The number of control points alone selects the formula; anything but 3 is read as a cubic
    // and must hold 4 entries.
    if (c.size() == 3) {
      x = u * u * c[0].x + 2 * u * t * c[1].x + t * t * c[2].x;
      y = u * u * c[0].y + 2 * u * t * c[1].y + t * t * c[2].y;
    } else {
      x = u * u * u * c[0].x + 3 * u * u * t * c[1].x + 3 * u * t * t * c[2].x + t * t * t * c[3].x;
      y = u * u * u * c[0].y + 3 * u * u * t * c[1].y + 3 * u * t * t * c[2].y + t * t * t * c[3].y;
    }
    AddPoint(points, x, y);
  }
}

// A smooth curve through the points: each stretch a cubic whose ends follow the neighbouring
// points (a Catmull-Rom spline). A closed curve goes on from the last point to the first.
std::vector<Point> SmoothCurve(const std::vector<Point>& through, bool closed) {
  // Needs at least one point, because the first is read straight away; CheckShape guarantees two
  // for an open curve and three for a closed one.
  const int n = static_cast<int>(through.size());
  // Gives a neighbour even past the ends. A closed curve wraps round, and the second remainder
  // makes negative indices work: with 5 points, -1 becomes 4. An open curve repeats its end point,
  // so -1 becomes 0.
  auto at = [&](int k) {
    if (closed) k = (k % n + n) % n;
    k = std::clamp(k, 0, n - 1);
    return Real{static_cast<double>(through[static_cast<size_t>(k)].first),
                static_cast<double>(through[static_cast<size_t>(k)].second)};
  };
  std::vector<Point> points;
  AddPoint(points, at(0).x, at(0).y);
  // Four points make three stretches when open and four when closed, the fourth running from the
  // last point back to the first.
  const int stretches = closed ? n : n - 1;
  for (int k = 0; k < stretches; ++k) {
    const Real p0 = at(k - 1), p1 = at(k), p2 = at(k + 1), p3 = at(k + 2);
    // The inner control points lie a sixth of the way along the line between a point's two
    // neighbours. Both stretches meeting at a point use the same direction there, which is what
    // makes the join smooth. With neighbours at x 0 and 60, a point at x 30 gets its next control
    // point at x 40.
    AddBezier(points, {p1,
                       {p1.x + (p2.x - p0.x) / 6, p1.y + (p2.y - p0.y) / 6},
                       {p2.x - (p3.x - p1.x) / 6, p2.y - (p3.y - p1.y) / 6},
                       p2});
  }
  return points;
}

// Takes the numbers in pairs; an odd one left over would be dropped, but CheckShape has already
// refused odd counts for point lists.
std::vector<Point> PointList(const std::vector<int>& n) {
  std::vector<Point> points;
  for (size_t k = 0; k + 1 < n.size(); k += 2) points.emplace_back(n[k], n[k + 1]);
  return points;
}

// Reads a source in one pass, checking each line and appending to the Source as it goes. After a
// failure the Source is only partly filled and should not be used. The line count is kept in the
// object, so use a new reader for each source.
class SourceReader {
 public:
  explicit SourceReader(const Canvas& canvas) : canvas_(canvas) {}

  bool Read(const std::string& text, Source& source, SourceError& error) {
    std::istringstream lines(text);
    std::string raw;
    // Points at the section that shapes are added to, and is null until a start or finished line
    // comes. Colour and pen go with it as the current settings.
    Section* section = nullptr;
    int colour = kStartColour;
    int pen = 1;
    // A plain image has no section lines, so its single section is opened here and drawn in the
    // line colour unless a colour line changes that. Its height comes from the canvas rather than
    // from the source.
    if (!canvas_.picture) {
      source.finished.present = true;
      source.finished.height = canvas_.height;
      section = &source.finished;
      colour = kLineColour;
    }
    while (std::getline(lines, raw)) {
      // Counted before blank and comment lines are skipped, so that messages give the line number
      // an editor shows.
      ++line_;
      // A comment may start anywhere on the line, so the letters of a text shape cannot contain
      // this sign.
      const size_t hash = raw.find('#');
      if (hash != std::string::npos) raw.erase(hash);
      std::istringstream in(raw);
      std::vector<std::string> words;
      for (std::string w; in >> w;) words.push_back(w);
      if (words.empty()) continue;
      const std::string& what = words[0];
      // The words that are numbers: all but those of a name, a path's steps and a text's letters.
      std::vector<int> numbers;
      // The count includes the statement word itself. In "text 110 20 2 HI 5" only 110, 20 and 2
      // are parsed; HI and 5 remain letters. The minimum keeps a short text line from being read
      // past its end, and CheckShape or the empty-text test then refuses it.
      size_t number_words = what == "name"   ? 1
                            : what == "text" ? std::min<size_t>(4, words.size())
                                             : words.size();
      for (size_t k = 1; k < number_words && !IsPath(what); ++k) {
        int v = 0;
        if (!ParseWhole(words[k], v)) return Fail(error, "\"" + words[k] + "\" is not a number");
        numbers.push_back(v);
      }
      if (!canvas_.picture &&
          (what == "name" || what == "dot" || what == "start" || what == "finished")) {
        return Fail(error, "an image holds shapes, colours and pens only, not \"" + what + "\"");
      }
      if (what == "name") {
        if (words.size() != 2) return Fail(error, "name takes one word, as in name HOUSE");
        // Put into capitals before the check, so a source may write the name in small letters. A
        // later name line replaces an earlier one.
        source.name = AsciiUpper(words[1]);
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
        // Stored before the range test, which therefore covers both the given height and the
        // default one.
        if (numbers.size() == 1) s.height = numbers[0];
        if (s.height < kPaletteTop || s.height > kTallestImage)
          return Fail(error, "an image is 368 to 480 rows high");
        s.present = true;
        section = &s;
        // Each section starts from its own default colour and a pen of 1, so settings made in one
        // section do not carry over into the other.
        colour = what == "start" ? kStartColour : kLineColour;
        pen = 1;
      } else if (what == "colour") {
        if (section == nullptr)
          return Fail(error, "colour stands inside a start or finished section");
        if (numbers.size() != 1) return Fail(error, "colour takes one number");
        colour = numbers[0];
        if (colour < 0 || colour > 15) return Fail(error, "a colour is 0 to 15");
        if (canvas_.picture && section == &source.start &&
            (colour == 0 || colour == kUnjoinedDotColour))
          return Fail(error,
                      "the start image takes colours 1 to 15 but 12, the dots' colour (0 is "
                      "the finished lines')");
        // White is useful here because shapes are drawn in order: a white shape clears whatever
        // earlier ones drew beneath it.
        if (canvas_.picture && section == &source.finished && colour != kLineColour &&
            colour != kPaperColour)
          return Fail(error, "the finished drawing is black (0) on white (15)");
      } else if (what == "pen") {
        if (section == nullptr) return Fail(error, "pen stands inside a start or finished section");
        if (numbers.size() != 1 || numbers[0] < 1 || numbers[0] > kMostPen)
          return Fail(error, "pen takes a width of 1 to 4 pixels");
        pen = numbers[0];
      } else if (const ShapeKind* kind = FindShapeKind(what)) {
        if (section == nullptr)
          return Fail(error, what + " stands inside a start or finished section");
        // Takes the settings as they stand now, so a later colour or pen line affects only the
        // shapes after it.
        Shape shape{what, numbers, "", colour, pen};
        if (IsPath(what) && !ReadPath(words, section->height, shape, error)) return false;
        if (what == "text") {
          // The line was split at white space, so the letters are joined again with single spaces;
          // wider gaps in the source shrink to one.
          for (size_t k = 4; k < words.size(); ++k) shape.text += (k > 4 ? " " : "") + words[k];
          if (shape.text.empty()) return Fail(error, "text takes " + std::string(kind->layout));
        }
        // Must come before Flattened, which reads the first point without testing that there is
        // one.
        if (!IsPath(what) && !CheckShape(*kind, numbers, section->height, error)) return false;
        section->shapes.push_back(Flattened(shape));
      } else {
        return Fail(error, "\"" + what + "\" is not a line of a picture source");
      }
    }
    // What is checked from here on concerns the whole source, and Fail reports the current line,
    // so the number is cleared first.
    line_ = 0;
    if (canvas_.picture && source.dots.empty()) return Fail(error, "the source has no dot");
    if (!source.finished.present || source.finished.shapes.empty())
      return Fail(error, canvas_.picture ? "the source has no finished drawing"
                                         : "the source has no shape");
    return true;
  }

 private:
  // Always returns false, so a check can record its message and leave in one statement. Within the
  // class this hides the tool's own Fail, whose result is used as an exit code.
  bool Fail(SourceError& error, const std::string& message) const {
    error = {line_, message};
    return false;
  }

  bool ReadDot(const std::vector<int>& n, Source& source, SourceError& error) {
    if (source.dots.size() >= static_cast<size_t>(kMostDots))
      return Fail(error, "a picture has at most 99 dots");
    PictureDot d;
    d.x = n[0];
    d.y = n[1];
    // Labels are placed after the reading is over, so each dot carries its source line with it.
    d.line = line_;
    // The whole disc must fit, not just its centre. The lower limit is kPaletteTop even when the
    // section is taller, so extra image rows never hold a dot.
    if (d.x - kDotRadius < kImageLeft || d.x + kDotRadius > kImageRight || d.y - kDotRadius < 0 ||
        d.y + kDotRadius > kPaletteTop - 1)
      return Fail(error, "a dot's disc lies within x 107 to 636 and y 3 to 364");
    if (n.size() == 4) {
      d.labelX = n[2];
      d.labelY = n[3];
      d.placed = true;
    }
    source.dots.push_back(d);
    return true;
  }

  // The right edge is inclusive while the height is a count, so at height 368 the last valid row
  // is 367.
  bool CheckPoint(int x, int y, int height, SourceError& error) const {
    if (x >= canvas_.left && x <= canvas_.right && y >= 0 && y < height) return true;
    return Fail(error, "the point " + std::to_string(x) + " " + std::to_string(y) +
                           " is off the image (x " + std::to_string(canvas_.left) + " to " +
                           std::to_string(canvas_.right) + ", y 0 to " +
                           std::to_string(height - 1) + ")");
  }

  bool CheckShape(const ShapeKind& kind, const std::vector<int>& n, int height,
                  SourceError& error) const {
    const std::string usage = std::string(kind.name) + " takes " + kind.layout;
    // A point list takes any even count from its least upwards: polyline accepts 4 or 6 numbers
    // but not 5. Other shapes need the exact count or the alternative one, so bezier takes 6 or 8
    // but not 7.
    const bool count_ok =
        kind.point_list
            ? n.size() >= static_cast<size_t>(kind.numbers) && n.size() % 2 == 0
            : n.size() == static_cast<size_t>(kind.numbers) ||
                  (kind.or_numbers > 0 && n.size() == static_cast<size_t>(kind.or_numbers));
    if (!count_ok) return Fail(error, usage);
    // For centred shapes only the first pair is a position; the radii and angles after it must not
    // be tested as coordinates.
    const size_t points = kind.centred ? 2 : n.size();
    for (size_t k = 0; k < points; k += 2) {
      if (!CheckPoint(n[k], n[k + 1], height, error)) return false;
    }
    // Text is marked centred so that only its first pair is checked as a point, but its third
    // number is a scale. It has to be handled before the radius test below.
    if (std::string(kind.name) == "text") {
      if (n[2] < 1 || n[2] > kLargestScale) return Fail(error, "a text's scale is 1 to 16");
    } else if (kind.centred) {
      // A kind with three numbers has one radius; those with four or six have two, and with six
      // the last two are angles.
      const size_t radii = kind.numbers == 3 ? 1 : 2;
      for (size_t k = 2; k < 2 + radii; ++k) {
        if (n[k] < 1 || n[k] > kLargestRadius) return Fail(error, "a radius is 1 to 600");
      }
      if (kind.numbers == 6) {
        if (n[4] < -720 || n[4] > 720 || n[5] < -720 || n[5] > 720)
          return Fail(error, "angles are degrees from -720 to 720");
        // Equal angles would not give an empty arc: EllipsePoints widens a span of 0 to a full
        // turn. A whole turn can still be asked for, as in 0 to 360.
        if (n[4] == n[5]) return Fail(error, "an arc runs from one angle to another");
      }
    }
    return true;
  }

  // A path's steps: after its first point, "X Y" or "to X Y" runs straight, "quad CX CY X Y" and
  // "cubic C1X C1Y C2X C2Y X Y" bend. Every point, the bends' control points too, lies on the
  // image, so the curve does as well. The path is kept as its points.
  bool ReadPath(const std::vector<std::string>& words, int height, Shape& shape,
                SourceError& error) const {
    const std::string usage = shape.kind +
                              " takes X Y, then steps: [to] X Y, quad CX CY X Y "
                              "or cubic C1X C1Y C2X C2Y X Y";
    std::vector<Real> all;
    std::vector<Point> points;
    // The next word to read, shared with number_pairs, which moves it on; word 0 is the shape's
    // name.
    size_t k = 1;
    // Reads X Y pairs and appends them to out. Running out of words and meeting a word that is no
    // number both give the usage message, while a point off the image gets its own.
    auto number_pairs = [&](size_t pairs, std::vector<Real>& out) {
      for (size_t p = 0; p < pairs; ++p) {
        int x = 0;
        int y = 0;
        if (k + 1 >= words.size() || !ParseWhole(words[k], x) || !ParseWhole(words[k + 1], y))
          return Fail(error, usage);
        if (!CheckPoint(x, y, height, error)) return false;
        out.push_back({static_cast<double>(x), static_cast<double>(y)});
        k += 2;
      }
      return true;
    };
    std::vector<Real> first;
    if (!number_pairs(1, first)) return false;
    AddPoint(points, first[0].x, first[0].y);
    // Where the path has got to. It becomes the first control point of the next bend and moves to
    // the end of every step.
    Real at = first[0];
    while (k < words.size()) {
      const std::string& step = words[k];
      size_t pairs = 1;
      // The step word is optional for a straight run: a bare number leaves k where it is and is
      // read as the X of one pair.
      if (step == "to" || step == "quad" || step == "cubic") {
        pairs = step == "to" ? 1 : step == "quad" ? 2 : 3;
        ++k;
      }
      // Starting with the current point gives quad three control points and cubic four, which is
      // how AddBezier tells them apart. "path 110 10 quad 120 5 130 10" bends from 110 10 to 130
      // 10 with 120 5 as its control point.
      std::vector<Real> c{at};
      if (!number_pairs(pairs, c)) return false;
      if (pairs == 1) {
        AddPoint(points, c[1].x, c[1].y);
      } else {
        AddBezier(points, c);
      }
      at = c.back();
    }
    // Counted after repeated points have been dropped, so "path 110 10 110 10" has a single point
    // and is refused. The closed kinds need three.
    const size_t least = shape.kind == "path" ? 2 : 3;
    if (points.size() < least) return Fail(error, usage);
    shape.numbers.clear();
    for (const Point& p : points) {
      shape.numbers.push_back(p.first);
      shape.numbers.push_back(p.second);
    }
    return true;
  }

  // Curves become the point lists of the shapes that draw them.
  Shape Flattened(Shape shape) const {
    // This refers to the shape's own list, which is cleared further down, so the new points must
    // all be worked out before then.
    const std::vector<int>& n = shape.numbers;
    std::vector<Point> points;
    std::string kind;
    if (shape.kind == "bezier") {
      std::vector<Real> c;
      for (size_t k = 0; k + 1 < n.size(); k += 2)
        c.push_back({static_cast<double>(n[k]), static_cast<double>(n[k + 1])});
      AddPoint(points, c[0].x, c[0].y);
      AddBezier(points, c);
      kind = "polyline";
    } else if (shape.kind == "curve" || shape.kind == "closed-curve" ||
               shape.kind == "fill-curve") {
      // Both closed-curve and fill-curve run round to the first point; only curve stays open.
      points = SmoothCurve(PointList(n), shape.kind != "curve");
      kind = shape.kind == "curve"        ? "polyline"
             : shape.kind == "fill-curve" ? "fill-polygon"
                                          : "polygon";
    } else if (IsPath(shape.kind)) {
      // ReadPath has already stored the points and checked them, so only the kind changes and the
      // shape is returned at once.
      kind = shape.kind == "path"        ? "polyline"
             : shape.kind == "fill-path" ? "fill-polygon"
                                         : "polygon";
      shape.kind = kind;
      return shape;
    } else {
      return shape;
    }
    shape.kind = kind;
    shape.numbers.clear();
    // A smooth curve may swing a little past its points: it keeps to the image.
    for (const Point& p : points) {
      shape.numbers.push_back(std::clamp(p.first, canvas_.left, canvas_.right));
      shape.numbers.push_back(p.second);
    }
    return shape;
  }

  Canvas canvas_;
  // The line being read, and 0 before the first line and after the last; Fail copies it into the
  // error.
  int line_ = 0;
};

// ---- drawing ----

// A line pen pixels wide: copies side by side across the line's run.
void PenLine(Machine& m, Point a, Point b, int pen, int colour) {
  // The copies are shifted sideways for steep lines and up or down for the rest, so that they
  // widen the line instead of sliding along it. A line at exactly 45 degrees counts as not steep.
  const bool steep = std::abs(b.second - a.second) > std::abs(b.first - a.first);
  for (int k = 0; k < pen; ++k) {
    // Centres the copies on the line: a pen of 3 gives offsets -1, 0, 1. Even widths put the extra
    // copy to the right or below, so 2 gives 0, 1 and 4 gives -1, 0, 1, 2.
    const int o = k - (pen - 1) / 2;
    if (steep) {
      DrawLine(m, a.first + o, a.second, b.first + o, b.second, colour);
    } else {
      DrawLine(m, a.first, a.second + o, b.first, b.second + o, colour);
    }
  }
}

void PenPath(Machine& m, const std::vector<Point>& points, bool closed, int pen, int colour) {
  // Without this a path that shrank to one point would draw nothing, since the loop below needs a
  // pair.
  if (points.size() == 1) PenLine(m, points[0], points[0], pen, colour);
  for (size_t k = 0; k + 1 < points.size(); ++k) PenLine(m, points[k], points[k + 1], pen, colour);
  // With only two points the closing line would merely retrace the first one.
  if (closed && points.size() > 2) PenLine(m, points.back(), points.front(), pen, colour);
}

// Points of an ellipse from angle `from` to `to`, in degrees counter-clockwise as seen on the
// screen from the right, about 3 pixels apart. The whole ellipse when `whole`.
std::vector<Point> EllipsePoints(int cx, int cy, int rx, int ry, int from, int to, bool whole) {
  // The span is brought into the range above 0 up to 360, so an arc always runs counter-clockwise:
  // 350 to 10 gives -340 and then 20 degrees, while 0 to 720 comes down to one full turn.
  double span = whole ? 360.0 : static_cast<double>(to - from);
  while (span <= 0) span += 360.0;
  while (span > 360.0) span -= 360.0;
  // Takes pi * (rx + ry) as the length of the full outline, which is exact for a circle and near
  // enough to choose a spacing. A circle of radius 10 measures about 62.8 and gets 21 steps; small
  // ones get at least 8.
  const double length = 3.14159265358979 * (rx + ry) * span / 360.0;
  const int steps = std::max(8, static_cast<int>(std::ceil(length / 3.0)));
  std::vector<Point> points;
  for (int k = 0; k <= steps; ++k) {
    const double a = (from + span * k / steps) * 3.14159265358979 / 180.0;
    // The sine is subtracted because screen rows grow downwards, so 90 degrees is straight up:
    // centre 200 100 with ry 30 gives 200 70.
    points.emplace_back(static_cast<int>(std::lround(cx + rx * std::cos(a))),
                        static_cast<int>(std::lround(cy - ry * std::sin(a))));
  }
  // Makes the ring end exactly on its first point whatever the rounding did, so callers draw it
  // without asking for a closing line.
  if (whole) points.back() = points.front();
  return points;
}

// Fills a polygon row by row between its edges (taken at each row's middle), then draws its
// outline so that the edges belong to it.
void FillPolygon(Machine& m, const std::vector<Point>& points, int colour) {
  // Needs at least one point. The highest and lowest points bound the rows to scan.
  int top = points[0].second;
  int bottom = top;
  for (const Point& p : points) {
    top = std::min(top, p.second);
    bottom = std::max(bottom, p.second);
  }
  for (int y = top; y <= bottom; ++y) {
    // Corners lie on whole rows, so a row's middle never passes through one. Each edge is then
    // clearly crossed or not, and a level edge is never crossed, which keeps the division below
    // from dividing by zero.
    const double row = y + 0.5;
    std::vector<double> xs;
    for (size_t k = 0; k < points.size(); ++k) {
      const Point& a = points[k];
      const Point& b = points[(k + 1) % points.size()];
      if ((a.second <= row) == (b.second <= row)) continue;
      xs.push_back(a.first + (row - a.second) * (b.first - a.first) / (b.second - a.second));
    }
    std::sort(xs.begin(), xs.end());
    // A closed outline crosses a row an even number of times, so after sorting the inside lies
    // between the first and second crossing, the third and fourth, and so on. Where an outline
    // overlaps itself, the doubly enclosed part is left open.
    for (size_t k = 0; k + 1 < xs.size(); k += 2) {
      // Takes the pixels whose middles lie between the two crossings: 10.2 and 14.6 fill columns
      // 10 to 14. A gap that holds no pixel middle, such as 10.6 to 10.9, gives x1 = 11 and x2 =
      // 10 and is skipped.
      const int x1 = static_cast<int>(std::ceil(xs[k] - 0.5));
      const int x2 = static_cast<int>(std::floor(xs[k + 1] - 0.5));
      if (x1 <= x2) FillBox(m, x1, y, x2, y, colour);
    }
  }
  // The scan finds no crossing on the lowest row, whose middle lies below every corner; this
  // outline draws it.
  PenPath(m, points, true, 1, colour);
}

// Relies on Read having checked the counts, as the numbers are indexed without further tests. The
// filled shapes and text ignore the pen.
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
    // A thin circle uses the game's own circle routine; wider pens need a list of points that
    // PenLine can thicken.
    DrawCircle(m, n[0], n[1], n[2], c);
  } else if (s.kind == "circle") {
    PenPath(m, EllipsePoints(n[0], n[1], n[2], n[2], 0, 360, true), false, s.pen, c);
  } else if (s.kind == "ellipse") {
    PenPath(m, EllipsePoints(n[0], n[1], n[2], n[3], 0, 360, true), false, s.pen, c);
  } else if (s.kind == "arc" || s.kind == "chord") {
    // An arc and a chord share the same points; the chord also gets the straight line joining its
    // two ends.
    PenPath(m, EllipsePoints(n[0], n[1], n[2], n[3], n[4], n[5], false), s.kind == "chord", s.pen,
            c);
  } else if (s.kind == "fill-rect") {
    FillBox(m, n[0], n[1], n[2], n[3], c);
  } else if (s.kind == "fill-circle") {
    // Comparing with r * r + r rather than r * r is close to using a radius half a pixel larger,
    // which rounds the rim. With r = 2 the limit is 6, and the rows come out 3, 5, 5, 5 and 3
    // pixels wide.
    const int r = n[2];
    for (int dy = -r; dy <= r; ++dy) {
      int dx = 0;
      while ((dx + 1) * (dx + 1) + dy * dy <= r * r + r) ++dx;
      FillBox(m, n[0] - dx, n[1] + dy, n[0] + dx, n[1] + dy, c);
    }
  } else if (s.kind == "fill-ellipse") {
    const int ry = n[3];
    for (int dy = -ry; dy <= ry; ++dy) {
      // CheckShape keeps ry at 1 or more, so the division is defined, and t stays within -1 to 1,
      // so the root is too. With radii 10 and 5, the row at dy = 3 has t = 0.6 and reaches 8
      // pixels to each side.
      const double t = static_cast<double>(dy) / ry;
      const int dx = static_cast<int>(std::floor(n[2] * std::sqrt(1.0 - t * t) + 0.5));
      FillBox(m, n[0] - dx, n[1] + dy, n[0] + dx, n[1] + dy, c);
    }
  } else if (s.kind == "fill-polygon") {
    FillPolygon(m, PointList(n), c);
  } else if (s.kind == "text") {
    DrawRomText(m, s.text, n[0], n[1], n[2], c);
  }
}

// Where thick lines meet at a sharp corner they can shut in a white speck that no fill could
// reach usefully: white pockets of at most kLargestSpeck pixels, away from the image's edges,
// become part of the lines.
constexpr size_t kLargestSpeck = 4;

void FillSpecks(PixelImage& image) {
  std::vector<uint8_t>& pixels = image.pixels;
  const int width = image.width;
  const int height = image.height;
  // Shared by all regions, so each white pixel is gathered only once, however many pixels its
  // region holds.
  std::vector<uint8_t> seen(pixels.size(), 0);
  for (size_t start = 0; start < pixels.size(); ++start) {
    if (seen[start] || pixels[start] != kPaperColour) continue;
    std::vector<size_t> region{start};
    seen[start] = 1;
    bool open = false;
    // The region is also the queue of the search: it grows while being walked, which is why it is
    // indexed and its size read again each time.
    for (size_t k = 0; k < region.size(); ++k) {
      const int x = static_cast<int>(region[k] % static_cast<size_t>(width));
      const int y = static_cast<int>(region[k] / static_cast<size_t>(width));
      if (x == 0 || y == 0 || x == width - 1 || y == height - 1) open = true;
      // Only the four direct neighbours count, so white areas that touch at a corner are separate
      // pockets.
      const int next[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
      for (const auto& nb : next) {
        if (nb[0] < 0 || nb[1] < 0 || nb[0] >= width || nb[1] >= height) continue;
        const size_t at = static_cast<size_t>(nb[1] * width + nb[0]);
        if (seen[at] || pixels[at] != kPaperColour) continue;
        // Marked when queued rather than when visited; otherwise a pixel reached from two sides
        // would be counted twice and a small pocket could seem too large to fill.
        seen[at] = 1;
        region.push_back(at);
      }
    }
    if (open || region.size() > kLargestSpeck) continue;
    for (size_t at : region) pixels[at] = kLineColour;
  }
}

// The section's shapes in order on white, cut from the screen at (left, 0).
PixelImage DrawImage(const Section& section, int left, int width) {
  // Every image gets a new machine, so nothing drawn for one can show up in another.
  HeadlessHost host;
  Machine m(host);
  SetGraphicsMode(m);
  // The whole screen is made white, so whatever the shapes leave uncovered is paper colour, which
  // FillSpecks looks for.
  FillBox(m, 0, 0, kScreenWidth - 1, kScreenHeight - 1, kPaperColour);
  for (const Shape& s : section.shapes) DrawShape(m, s);
  PixelImage image;
  image.width = width;
  image.height = section.height;
  image.pixels.reserve(static_cast<size_t>(width * section.height));
  // Copies width pixels of each row from column left on. The two together must not exceed the
  // screen's width, or a row would run on into the next; a picture's 104 + 536 reaches exactly
  // 640.
  for (int y = 0; y < section.height; ++y) {
    const auto row = m.screen.pixels.begin() + y * kScreenWidth + left;
    image.pixels.insert(image.pixels.end(), row, row + width);
  }
  return image;
}

// Built from the same table the reader uses, so the help of both commands follows any change to a
// shape's layout.
std::string ShapeHelp() {
  std::string h;
  for (const ShapeKind& k : kShapeKinds) {
    char line[160];
    std::snprintf(line, sizeof line, "  %-13s %s\n", k.name, k.layout);
    h += line;
  }
  return h;
}

// Leaves out the line number when it is 0, for errors about the source as a whole, and passes on
// the exit code from Fail.
int SourceFailure(const std::string& path, const SourceError& error) {
  if (error.line > 0)
    return Fail(path + ": line " + std::to_string(error.line) + ": " + error.message);
  return Fail(path + ": " + error.message);
}

}  // namespace

// Reads and checks the source, draws the start image, places the labels on it, then draws the
// finished image and writes the files. Writing comes last, so a source that is refused leaves no
// files behind.
int PictureBuild(const Args& args) {
  static const std::string kHelp =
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
      "the right):\n" +
      ShapeHelp() +
      "Labels and joining lines that come too close to a disc, a line or a label are warned\n"
      "about. A source that cannot be built is refused with its line number and exit 1.\n"
      "The whole format, with an example, is in docs/pictures.md.\n";
  if (WantsHelp(args, kHelp.c_str())) return 0;
  for (const std::string& a : args) {
    if (a.compare(0, 2, "--") == 0) return Refuse("unknown option " + a);
  }
  if (args.size() != 2) return Refuse("picture needs SRC.txt and OUTDIR (see --help)");
  Bytes text;
  if (!ReadFileBytes(args[0], text)) return Fail("cannot read " + args[0]);
  Source source;
  SourceError error;
  SourceReader reader{Canvas{}};
  if (!reader.Read(std::string(text.begin(), text.end()), source, error))
    return SourceFailure(args[0], error);
  // The name can only be judged now: a name line may stand anywhere in the source, so the file
  // name is used only once the whole source has been read without finding one.
  if (source.name.empty()) {
    source.name = AsciiUpper(std::filesystem::path(args[0]).stem().string());
    if (!IsPictureStem(source.name))
      return SourceFailure(args[0], {0,
                                     "the file name makes no 8.3 name; give the picture a "
                                     "name line"});
  }
  // Has to be drawn before the labels are placed, since PlaceLabels is given its pixels.
  const PixelImage start = DrawImage(source.start, kImageLeft, kImageWidth);
  std::vector<std::string> warnings;
  const bool placed = PlaceLabels(source.dots, start, warnings, error.line, error.message);
  // Printed before the result is tested, so the warnings are shown even when the placing fails.
  for (const std::string& w : warnings)
    std::fprintf(stderr, "zigzaggo-tool: %s: %s\n", args[0].c_str(), w.c_str());
  if (!placed) return SourceFailure(args[0], error);
  PixelImage finished = DrawImage(source.finished, kImageLeft, kImageWidth);
  // Only the finished drawing is treated; the start image keeps its pixels as the labels were
  // placed on them.
  FillSpecks(finished);
  const std::string dot_text = DotFileText(source.dots);
  // Given so that a failure does not throw. It is not looked at here: if the directory cannot be
  // made, the writes below fail and report it.
  std::error_code ec;
  std::filesystem::create_directories(args[1], ec);
  const std::string stem = (std::filesystem::path(args[1]) / source.name).string();
  // Stops at the first file that cannot be written; those written before it stay in place.
  if (!WriteFileBytes(stem + ".DOT", Bytes(dot_text.begin(), dot_text.end())) ||
      !WriteFileBytes(stem + ".1", PackedImage(start)) ||
      !WriteFileBytes(stem + ".2", PackedImage(finished)))
    return Fail("cannot write the picture's files in " + args[1]);
  std::printf("%s: %zu dots, start 536 x %d, finished 536 x %d\n", source.name.c_str(),
              source.dots.size(), source.start.height, source.finished.height);
  return 0;
}

int ImageBuild(const Args& args) {
  static const std::string kHelp =
      "usage: zigzaggo-tool image SRC.txt OUT [--width W] [--height H]\n"
      "Draws the shapes of SRC.txt on white and writes the image, W x H pixels (default\n"
      "536 x 368, at most 640 x 480), as a packed PCX container such as TITLE.TNY. The\n"
      "shapes, colour N (0 to 15, default 0) and pen N are those of a picture source, in\n"
      "the image's own pixels: x 0 to W - 1, y 0 to H - 1.\n" +
      ShapeHelp();
  if (WantsHelp(args, kHelp.c_str())) return 0;
  Args files;
  std::vector<std::pair<std::string, std::string>> options;
  std::string message;
  if (!SplitArgs(args, {"--width", "--height"}, {}, files, options, message)) {
    return Refuse(message);
  }
  if (files.size() != 2) return Refuse("image needs SRC.txt and OUT (see --help)");
  // The defaults describe a picture, so the kind and both edges are replaced here. The default
  // height is kept, as it is the same for a plain image.
  Canvas canvas;
  canvas.picture = false;
  canvas.left = 0;
  canvas.right = kImageWidth - 1;
  for (const auto& [name, value] : options) {
    int v = 0;
    const int most = name == "--width" ? kScreenWidth : kScreenHeight;
    if (!ParseInt(value, 1, most, v))
      return Refuse(name + " takes a number from 1 to " + std::to_string(most));
    // Turns a width into a last column: a width of 320 gives 319, and DrawImage is later handed
    // right + 1, which is 320 again.
    if (name == "--width") canvas.right = v - 1;
    // Reaches the image through the reader, which copies it into the section. The picture's least
    // height of 368 does not apply here, so small images are possible.
    if (name == "--height") canvas.height = v;
  }
  Bytes text;
  if (!ReadFileBytes(files[0], text)) return Fail("cannot read " + files[0]);
  Source source;
  SourceError error;
  SourceReader reader{canvas};
  if (!reader.Read(std::string(text.begin(), text.end()), source, error))
    return SourceFailure(files[0], error);
  // The reader put all the shapes into the finished section. The cut starts at column 0, as a
  // plain image uses its own coordinates, and specks are left as drawn.
  const PixelImage image = DrawImage(source.finished, 0, canvas.right + 1);
  if (!WriteFileBytes(files[1], PackedImage(image))) return Fail("cannot write " + files[1]);
  std::printf("%s: %d x %d\n", files[1].c_str(), image.width, image.height);
  return 0;
}

}  // namespace zz::tool
