// The picture checker: check-picture reads a picture's three files as the game reads them and
// names, one line each, everything that would spoil it for a child: a dot the game cannot show
// or hit, a label on a disc, a line or a dark colour, an image the loader would move, colour 12
// in the start image, a dot off the drawing's lines, and a finished drawing that is mostly
// black, has nothing to colour in, has regions too small, or whose fill leaks out of the
// subject on the colouring screen.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/game.h"
#include "app/tool_panel.h"
#include "commands.h"
#include "files/container.h"
#include "files/pcx.h"
#include "picture_tools.h"
#include "platform/bytes.h"
#include "platform/host/headless/headless_host.h"
#include "platform/machine.h"
#include "platform/screen.h"
#include "platform/text.h"
#include "play/colouring.h"
#include "play/picture_file.h"

namespace zz::tool {
namespace {

using Bytes = std::vector<uint8_t>;

constexpr int kLeastDotGap = 8;          // centre to centre: the discs keep a pixel apart
constexpr double kSegmentClear = 6.0;    // a joining line keeps 3 pixels off another disc
constexpr double kDeepInside = 6.0;      // pixels this far inside the dots' outline are subject
constexpr int kLeastRegionSide = 5;      // a region a child can hit: at least 5 x 5
constexpr size_t kMostRegionFaults = 8;  // small regions named one by one, then counted
constexpr int kOnLine = 8;  // a dot lies on a line this near it (the joined dots cut corners)

struct LoadedImage {
  bool ok = false;
  Bytes pcx;
  PixelImage image;
};

// Unpacks one image and reads its PCX header as the game's loader does. Faults go to `faults`;
// ok when the pixels could be drawn.
LoadedImage LoadImage(const std::string& path, const std::string& file,
                      std::vector<std::string>& faults) {
  LoadedImage loaded;
  Bytes packed;
  if (!ReadFileBytes(path, packed)) {
    faults.push_back(file + ": missing");
    return loaded;
  }
  MemoryInput in(packed);
  MemoryOutput out;
  const int status = DecompressContainer(in, out, 1 << 20);
  if (status != kContainerOk) {
    faults.push_back(file + ": does not unpack: status " + std::to_string(status));
    return loaded;
  }
  const Bytes& pcx = out.bytes;
  if (pcx.size() < static_cast<size_t>(kPcxHeaderSize)) {
    faults.push_back(file + ": holds no PCX header");
    return loaded;
  }
  if (pcx[0] != 10 && pcx[1] != 5) {
    faults.push_back(file + ": the game's loader refuses its PCX header (manufacturer " +
                     std::to_string(pcx[0]) + ", version " + std::to_string(pcx[1]) + ")");
    return loaded;
  }
  const int w1 = ReadSignedWord(pcx.data() + 8) - ReadSignedWord(pcx.data() + 4);
  const int h1 = ReadSignedWord(pcx.data() + 10) - ReadSignedWord(pcx.data() + 6);
  const int row_bytes = ReadSignedWord(pcx.data() + 66);
  const int width = w1 + 1;
  const int height = h1 + 1;
  bool drawable = true;
  if (width < 1 || height < 1) {
    faults.push_back(file + ": its header gives no size");
    return loaded;
  }
  // The loader's own rule: an image that does not fit right of byte column 13 goes to the left
  // edge of the screen.
  if (13 > (639 - w1) / 8) {
    faults.push_back(file + ": " + std::to_string(width) +
                     " pixels wide: the game would move it to the screen's left edge (at most "
                     "536)");
    drawable = false;
  }
  if (row_bytes > kImageRowBytes) {
    faults.push_back(file + ": " + std::to_string(row_bytes) +
                     " bytes a row: the 68th lands at the left edge of the next screen row, in "
                     "the tool panel (at most 67)");
    drawable = false;
  }
  if (row_bytes * 8 < width) {
    faults.push_back(file + ": " + std::to_string(row_bytes) + " bytes a row are too few for " +
                     std::to_string(width) + " pixels");
    drawable = false;
  }
  if (height > kTallestImage) {
    faults.push_back(file + ": " + std::to_string(height) + " rows: the screen has 480");
    drawable = false;
  }
  if (!drawable) return loaded;
  HeadlessHost host;
  Machine m(host);
  SetGraphicsMode(m);
  FillBox(m, 0, 0, kScreenWidth - 1, kScreenHeight - 1, kPaperColour);
  MemoryInput image(pcx);
  DrawPcx(m, image, 0, 13);
  loaded.image.width = width;
  loaded.image.height = height;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x)
      loaded.image.pixels.push_back(static_cast<uint8_t>(ReadPixel(m, kImageLeft + x, y)));
  }
  loaded.pcx = pcx;
  loaded.ok = true;
  return loaded;
}

std::string At(int x, int y) {
  // Appended piece by piece: g++ 12 at -O3 warns falsely (-Wrestrict) about a one-letter
  // literal added to a temporary string.
  std::string at = "(";
  at += std::to_string(x);
  at += ", ";
  at += std::to_string(y);
  at += ')';
  return at;
}

// The picture file as the game's reader takes it.
bool CheckDotFile(const std::string& path, const std::string& file, std::vector<Dot>& dots,
                  std::vector<std::string>& faults) {
  Bytes bytes;
  if (!ReadFileBytes(path, bytes)) {
    faults.push_back(file + ": missing");
    return false;
  }
  std::vector<std::string> lines;
  std::string line;
  bool ends_ok = true;
  for (size_t k = 0; k < bytes.size(); ++k) {
    const uint8_t c = bytes[k];
    if (c == '\r' && k + 1 < bytes.size() && bytes[k + 1] == '\n') {
      lines.push_back(line);
      line.clear();
      ++k;
    } else if (c == '\r' || c == '\n') {
      if (ends_ok)
        faults.push_back(file + ": line " + std::to_string(lines.size() + 1) +
                         " does not end with CR LF");
      ends_ok = false;
      lines.push_back(line);
      line.clear();
    } else {
      line += static_cast<char>(c);
    }
  }
  if (!line.empty()) {
    faults.push_back(file + ": the last line does not end with CR LF");
    lines.push_back(line);
  }
  dots = ReadPictureDots(bytes);
  if (lines.empty() || lines.size() > static_cast<size_t>(kMostDots)) {
    faults.push_back(file + ": " + std::to_string(lines.size()) +
                     " lines: a picture has 1 to 99 dots");
  } else if (dots.size() != lines.size()) {
    faults.push_back(file + ": the game reads " + std::to_string(dots.size()) + " dots of its " +
                     std::to_string(lines.size()) + " lines; line " +
                     std::to_string(dots.size() + 1) + " is not four numbers");
  }
  for (size_t i = 0; i < dots.size(); ++i) {
    if (dots[i].x != -1) continue;
    // The play takes x = -1 for the table's end marker: the picture is complete before it.
    faults.push_back(file + ": dot " + std::to_string(i + 1) +
                     " has x = -1, the table's end marker: the picture ends at dot " +
                     std::to_string(i));
    break;
  }
  return !dots.empty();
}

void CheckDots(const std::vector<Dot>& dots, const std::string& file,
               std::vector<std::string>& faults) {
  for (size_t i = 0; i < dots.size(); ++i) {
    const Dot& d = dots[i];
    const std::string name = file + ": dot " + std::to_string(i + 1) + " at " + At(d.x, d.y);
    if (d.x - kDotRadius < kImageLeft || d.x + kDotRadius > kImageRight || d.y - kDotRadius < 0 ||
        d.y + kDotRadius > kPaletteTop - 1)
      faults.push_back(name + ": its disc and hit square are not within x 104 to 639, y 0 to 367");
    for (size_t j = 0; j < i; ++j) {
      const double gap = std::hypot(d.x - dots[j].x, d.y - dots[j].y);
      if (gap < kLeastDotGap)
        faults.push_back(name + ": " + std::to_string(static_cast<int>(gap)) + " pixels from dot " +
                         std::to_string(j + 1) + " (at least 8)");
    }
    for (size_t s = 0; s + 1 < dots.size(); ++s) {
      if (s == i || s + 1 == i) continue;
      const Dot& a = dots[s];
      const Dot& b = dots[s + 1];
      if (PointSegmentDistance(d.x, d.y, a.x, a.y, b.x, b.y) < kSegmentClear)
        faults.push_back(name + ": the line from dot " + std::to_string(s + 1) + " to dot " +
                         std::to_string(s + 2) + " passes within 3 pixels of its disc");
    }
  }
}

// The labels in each mode the game may show them in, on the discs and joining lines drawn as
// the game draws them and on the start image.
void CheckLabels(const std::vector<Dot>& dots, const PixelImage* start, const std::string& file,
                 std::vector<std::string>& faults) {
  HeadlessHost host;
  Machine m(host);
  SetGraphicsMode(m);
  FillBox(m, 0, 0, kScreenWidth - 1, kScreenHeight - 1, kPaperColour);
  for (size_t i = 0; i + 1 < dots.size(); ++i)
    DrawLine(m, dots[i].x, dots[i].y, dots[i + 1].x, dots[i + 1].y, kLineColour);
  for (const Dot& d : dots) {
    DrawCircle(m, d.x, d.y, kDotRadius, kUnjoinedDotColour);
    FloodFill(m, d.x, d.y, kUnjoinedDotColour);
  }
  const bool both = dots.size() <= static_cast<size_t>(kMostLetterDots);
  for (bool letters : {false, true}) {
    if (letters && !both) break;
    for (size_t i = 0; i < dots.size(); ++i) {
      const int number = static_cast<int>(i + 1);
      const Box box = LabelBox(number, dots[i].labelX, dots[i].labelY, letters);
      const std::string name = file + ": the label of dot " + std::to_string(number) +
                               (letters ? " as a letter" : " as a number");
      if (box.x1 < kImageLeft || box.x2 > kImageRight || box.y1 < 0 || box.y2 > kPaletteTop - 1) {
        faults.push_back(name + " lies outside x 104 to 639, y 0 to 367");
        continue;
      }
      int disc = -1;
      int line = -1;
      int dark = -1;
      for (int y = box.y1; y <= box.y2; ++y) {
        for (int x = box.x1; x <= box.x2; ++x) {
          const int c = ReadPixel(m, x, y);
          if (c == kUnjoinedDotColour && disc < 0) {
            for (size_t j = 0; j < dots.size() && disc < 0; ++j) {
              if (std::abs(dots[j].x - x) <= kDotRadius && std::abs(dots[j].y - y) <= kDotRadius)
                disc = static_cast<int>(j + 1);
            }
          }
          if (c == kLineColour && line < 0) line = x * 1000 + y;
          if (start != nullptr && dark < 0 && x - kImageLeft < start->width && y < start->height &&
              !IsLightColour(start->At(x - kImageLeft, y)))
            dark = start->At(x - kImageLeft, y);
        }
      }
      if (disc > 0) faults.push_back(name + " covers the disc of dot " + std::to_string(disc));
      if (line >= 0)
        faults.push_back(name + " covers a joining line at " + At(line / 1000, line % 1000));
      if (dark >= 0)
        faults.push_back(name + " lies on the dark colour " + std::to_string(dark) +
                         " of the start image");
      for (size_t j = 0; j < i; ++j) {
        const Box o = LabelBox(static_cast<int>(j + 1), dots[j].labelX, dots[j].labelY, letters);
        if (box.x1 <= o.x2 && o.x1 <= box.x2 && box.y1 <= o.y2 && o.y1 <= box.y2)
          faults.push_back(name + " overlaps the label of dot " + std::to_string(j + 1));
      }
    }
  }
}

// True when the pixel centre lies inside the closed path of the dots and at least kDeepInside
// from each of its sides.
bool DeepInside(const std::vector<Dot>& dots, int x, int y) {
  const double px = x + 0.0;
  const double py = y + 0.0;
  bool inside = false;
  const size_t n = dots.size();
  for (size_t k = 0; k < n; ++k) {
    const Dot& a = dots[k];
    const Dot& b = dots[(k + 1) % n];
    if ((a.y > py) != (b.y > py)) {
      const double cross = a.x + (py - a.y) * (b.x - a.x) / (b.y - a.y);
      if (px < cross) inside = !inside;
    }
  }
  if (!inside) return false;
  for (size_t k = 0; k < n; ++k) {
    const Dot& a = dots[k];
    const Dot& b = dots[(k + 1) % n];
    if (PointSegmentDistance(px, py, a.x, a.y, b.x, b.y) < kDeepInside) return false;
  }
  return true;
}

// The finished image on the colouring screen as the game composes it: the tool panel with its
// black border at x 99, the white strip x 100 to 103, the image from x 104 and the palette's
// panel from y 368. Its regions are the fills a child can make above the palette.
void CheckRegions(const std::vector<Dot>& dots, const LoadedImage& finished,
                  const std::string& file, std::vector<std::string>& faults) {
  HeadlessHost host;
  Machine m(host);
  SetGraphicsMode(m);
  Game g(m);
  FillSpriteBank(g.sprites);
  ApplyPalette(m);
  DrawToolPanel(g);
  MemoryInput image(finished.pcx);
  DrawPcx(m, image, 0, 13);
  EnterColouring(g);
  constexpr int kWidth = kScreenWidth - kPictureAreaLeft;
  constexpr int kHeight = kPaletteTop;
  std::vector<int> region(static_cast<size_t>(kWidth * kHeight), -1);
  struct Region {
    int x = 0;  // its first pixel, top to bottom and left to right
    int y = 0;
    int pixels = 0;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool edge = false;  // it holds a pixel of the picture area's edge
    bool leaked = false;
  };
  std::vector<Region> regions;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      if (region[static_cast<size_t>(y * kWidth + x)] >= 0 ||
          ReadPixel(m, kPictureAreaLeft + x, y) == kLineColour)
        continue;
      const int id = static_cast<int>(regions.size());
      Region r;
      r.x = kPictureAreaLeft + x;
      r.y = y;
      r.x1 = r.x2 = x;
      r.y1 = r.y2 = y;
      std::vector<std::pair<int, int>> todo{{x, y}};
      region[static_cast<size_t>(y * kWidth + x)] = id;
      while (!todo.empty()) {
        const auto [cx, cy] = todo.back();
        todo.pop_back();
        ++r.pixels;
        r.x1 = std::min(r.x1, cx);
        r.x2 = std::max(r.x2, cx);
        r.y1 = std::min(r.y1, cy);
        r.y2 = std::max(r.y2, cy);
        if (cx == 0 || cy == 0 || cx == kWidth - 1 || cy == kHeight - 1) r.edge = true;
        const int next[4][2] = {{cx - 1, cy}, {cx + 1, cy}, {cx, cy - 1}, {cx, cy + 1}};
        for (const auto& nb : next) {
          if (nb[0] < 0 || nb[1] < 0 || nb[0] >= kWidth || nb[1] >= kHeight) continue;
          const size_t at = static_cast<size_t>(nb[1] * kWidth + nb[0]);
          if (region[at] >= 0 || ReadPixel(m, kPictureAreaLeft + nb[0], nb[1]) == kLineColour)
            continue;
          region[at] = id;
          todo.emplace_back(nb[0], nb[1]);
        }
      }
      regions.push_back(r);
    }
  }
  size_t small = 0;
  for (const Region& r : regions) {
    // The white strip between the tool panel and the image belongs to the screen.
    if (r.x2 < kImageLeft - kPictureAreaLeft) continue;
    if (r.x2 - r.x1 + 1 >= kLeastRegionSide && r.y2 - r.y1 + 1 >= kLeastRegionSide &&
        r.pixels >= kLeastRegionSide * kLeastRegionSide)
      continue;
    if (++small <= kMostRegionFaults)
      faults.push_back(file + ": the region at " + At(r.x, r.y) + " (" + std::to_string(r.pixels) +
                       " pixels, " + std::to_string(r.x2 - r.x1 + 1) + " x " +
                       std::to_string(r.y2 - r.y1 + 1) +
                       ") is too small to colour in: at least 5 x 5");
  }
  if (small > kMostRegionFaults)
    faults.push_back(file + ": and " + std::to_string(small - kMostRegionFaults) +
                     " more regions too small to colour in");
  // Something to colour: a region a child can hit that the background does not surround.
  bool closed = false;
  for (const Region& r : regions) {
    if (!r.edge && r.x2 - r.x1 + 1 >= kLeastRegionSide && r.y2 - r.y1 + 1 >= kLeastRegionSide &&
        r.pixels >= kLeastRegionSide * kLeastRegionSide)
      closed = true;
  }
  if (!closed)
    faults.push_back(file +
                     ": nothing to colour in: every white part reaches the picture area's edge; "
                     "close the subject's outline");
  if (dots.size() < 3) return;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const int id = region[static_cast<size_t>(y * kWidth + x)];
      if (id < 0 || !regions[static_cast<size_t>(id)].edge ||
          regions[static_cast<size_t>(id)].leaked)
        continue;
      if (!DeepInside(dots, kPictureAreaLeft + x, y)) continue;
      regions[static_cast<size_t>(id)].leaked = true;
      faults.push_back(file + ": a fill at " + At(kPictureAreaLeft + x, y) +
                       ", inside the dots' outline, leaks out to the picture's edge: close the "
                       "outline, or move the dots onto it");
    }
  }
}

}  // namespace

std::vector<std::string> CheckPicture(const std::string& dir, const std::string& stem) {
  std::vector<std::string> faults;
  const std::filesystem::path base(dir);
  if (!IsPictureStem(stem))
    faults.push_back(stem + ": not an 8.3 name of 1 to 8 capitals, digits, _ or -");
  std::vector<Dot> dots;
  const std::string dot_file = stem + ".DOT";
  const bool have_dots = CheckDotFile((base / dot_file).string(), dot_file, dots, faults);
  if (have_dots) CheckDots(dots, dot_file, faults);

  const std::string start_file = stem + ".1";
  const LoadedImage start = LoadImage((base / start_file).string(), start_file, faults);
  if (start.ok) {
    int red = 0;
    int first = -1;
    for (size_t k = 0; k < start.image.pixels.size(); ++k) {
      if (start.image.pixels[k] != kUnjoinedDotColour) continue;
      if (first < 0) first = static_cast<int>(k);
      ++red;
    }
    if (red > 0)
      faults.push_back(start_file + ": " + std::to_string(red) +
                       " pixels of colour 12, the dots' light red (the first at " +
                       At(kImageLeft + first % start.image.width, first / start.image.width) + ")");
  }
  if (have_dots) CheckLabels(dots, start.ok ? &start.image : nullptr, dot_file, faults);

  const std::string finished_file = stem + ".2";
  const LoadedImage finished = LoadImage((base / finished_file).string(), finished_file, faults);
  if (finished.ok) {
    const PixelImage& f = finished.image;
    if (f.width != kImageWidth || f.height < kPaletteTop)
      faults.push_back(finished_file + ": " + std::to_string(f.width) + " x " +
                       std::to_string(f.height) +
                       ": the finished image is 536 wide and at least 368 rows");
    for (size_t k = 0; k < f.pixels.size(); ++k) {
      const int c = f.pixels[k];
      if (c == kLineColour || c == kPaperColour) continue;
      faults.push_back(
          finished_file + ": colour " + std::to_string(c) + " at " +
          At(kImageLeft + static_cast<int>(k) % f.width, static_cast<int>(k) / f.width) +
          ": the finished image is black (0) outlines on white (15)");
      break;
    }
    // Mostly black: too little left to colour, the usual sign of a drawing read wrongly
    // (such as a transparent background taken for black).
    size_t black = 0;
    const size_t above =
        static_cast<size_t>(f.width) * static_cast<size_t>(std::min(f.height, kPaletteTop));
    for (size_t k = 0; k < above; ++k) black += f.pixels[k] == kLineColour;
    if (black * 2 > above)
      faults.push_back(finished_file + ": " + std::to_string(black * 100 / above) +
                       "% of the finished image is black: it is black lines on white, with room "
                       "to colour in");
    if (have_dots) {
      // Each dot lies on the drawing's lines, so that the joined dots trace the subject.
      for (size_t i = 0; i < dots.size(); ++i) {
        bool on = false;
        for (int dy = -kOnLine; dy <= kOnLine && !on; ++dy) {
          for (int dx = -kOnLine; dx <= kOnLine && !on; ++dx) {
            const int x = dots[i].x - kImageLeft + dx;
            const int y = dots[i].y + dy;
            on = x >= 0 && y >= 0 && x < f.width && y < f.height && f.At(x, y) == kLineColour;
          }
        }
        if (!on)
          faults.push_back(dot_file + ": dot " + std::to_string(i + 1) + " at " +
                           At(dots[i].x, dots[i].y) +
                           " is not on the finished drawing's lines: move it onto the outline");
      }
      CheckRegions(dots, finished, finished_file, faults);
    }
  }
  return faults;
}

int PictureCheck(const Args& args) {
  static const char kHelp[] =
      "usage: zigzaggo-tool check-picture STEM | DIR/STEM | DIR/STEM.DOT\n"
      "Checks the picture STEM.DOT, STEM.1 and STEM.2 (in the current directory, or in DIR)\n"
      "as the game reads and shows them, and prints one line for each fault: the picture\n"
      "file (1 to 99 dots, CR LF, every line read), the dots (discs within x 104 to 639 and\n"
      "y 0 to 367, 8 pixels apart, no joining line within 3 pixels of another disc), the\n"
      "labels as numbers and, for 26 dots or fewer, as letters (inside the area, on no disc,\n"
      "joining line or other label, on light colours 7, 9 to 15 of the start image), both\n"
      "images (unpack, the loader keeps them at x 104: at most 536 wide, 67 bytes a row),\n"
      "the start image (at most 480 rows, no colour 12) and the finished image (536 wide, at\n"
      "least 368 rows, only colours 0 and 15, at most half of it black, every region at least\n"
      "5 x 5, at least one region closed in to colour, every dot within 8 pixels of its lines,\n"
      "and no fill from inside the dots' outline reaching the picture area's edge on the\n"
      "colouring screen). Each fault says what to change.\n"
      "Exits 0 when there is no fault, 1 otherwise.\n";
  if (WantsHelp(args, kHelp)) return 0;
  for (const std::string& a : args) {
    if (a.compare(0, 2, "--") == 0) return Refuse("unknown option " + a);
  }
  if (args.size() != 1) return Refuse("check-picture needs STEM (see --help)");
  std::filesystem::path path(args[0]);
  std::string ext = path.extension().string();
  ext = AsciiUpper(ext);
  if (ext == ".DOT") path.replace_extension();
  const std::string dir = path.has_parent_path() ? path.parent_path().string() : ".";
  const std::string stem = path.filename().string();
  const std::vector<std::string> faults = CheckPicture(dir, stem);
  for (const std::string& f : faults) std::fprintf(stderr, "zigzaggo-tool: %s\n", f.c_str());
  if (!faults.empty()) return 1;
  std::printf("%s: fit to ship\n", stem.c_str());
  return 0;
}

}  // namespace zz::tool
