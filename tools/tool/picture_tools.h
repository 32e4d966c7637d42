// What the picture commands share: the geometry of the picture area, the boxes that dot labels
// cover, the placing of labels, the writing of a picture's files and the picture checker.
#ifndef ZZ_TOOLS_TOOL_PICTURE_TOOLS_H
#define ZZ_TOOLS_TOOL_PICTURE_TOOLS_H

#include <cstdint>
#include <string>
#include <vector>

#include "ui/layout.h"

namespace zz::tool {

constexpr int kImageLeft = 104;  // the game draws pictures from byte column 13
constexpr int kImageRight = 639;
constexpr int kImageWidth = kImageRight - kImageLeft + 1;  // 536
constexpr int kImageRowBytes = kImageWidth / 8;            // 67: a 68th lands on the next row
constexpr int kTallestImage = 480;
constexpr int kMostDots = 99;
constexpr int kMostLetterDots = 26;
// Dots lie above the colouring palette (kPaletteTop); a start image must not use the unjoined
// dots' colour; white (kPaperColour) is also the finished drawing's second colour.
constexpr int kLineColour = 0;  // the finished drawing's lines

struct PictureDot {
  int x = 0;
  int y = 0;
  int labelX = 0;
  int labelY = 0;
  bool placed = false;  // the source gives the label's place
  int line = 0;         // the source line, for messages
};

// A name the game's file search lists as it is: one to eight capitals, digits, _ or -.
bool IsPictureStem(const std::string& stem);

// Distance from (x, y) to the segment from (ax, ay) to (bx, by).
double PointSegmentDistance(double x, double y, int ax, int ay, int bx, int by);

// A rectangle of pixels, both corners included.
struct Box {
  int x1 = 0;
  int y1 = 0;
  int x2 = 0;
  int y2 = 0;
};

// The pixels the label of dot `number` at (lx, ly) covers: its digits, 8 x 10 each, or its
// 8 x 14 letter, five pixels further right from dot 10 on.
Box LabelBox(int number, int lx, int ly, bool letters);

// Black labels stay readable on these colours of a start image: white, light grey and the
// light colours 9 to 14 (12 never occurs: it is the dots' colour).
bool IsLightColour(int colour);

// An image of colour indices, row-major.
struct PixelImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;
  int At(int x, int y) const { return pixels[static_cast<size_t>(y * width + x)]; }
};

// Puts every label the dots leave open (placed false) beside its dot, clear of every disc,
// joining line and other label and on light pixels of the start image (536 wide, drawn from
// x 104), for numbers and, for 26 dots or fewer, for letters too. Given labels are looked at
// the same way and their problems added to `warnings`. A label with no clear place beside its
// dot goes further out, or inside the shape; with over_lines_when_crowded, when none is clear
// anywhere near, it goes over a joining line or disc with a warning. False, with the dot's
// line and why in error_line and error, when a label finds no place.
bool PlaceLabels(std::vector<PictureDot>& dots, const PixelImage& start,
                 std::vector<std::string>& warnings, int& error_line, std::string& error,
                 bool over_lines_when_crowded = false);

// A picture image as the game's files hold it: a PCX in the game's palette, packed.
std::vector<uint8_t> PackedImage(const PixelImage& image);

// The picture file: one line "x,y,labelX,labelY" a dot, CR LF.
std::string DotFileText(const std::vector<PictureDot>& dots);

// A drawing as red, green and blue on white paper, 0xRRGGBB a pixel, row-major; the drawing's
// own size, which a drawing read smaller keeps, in source_width and source_height.
struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> rgb;
  int source_width = 0;
  int source_height = 0;
};

// Reads a PNG, JPEG, GIF, BMP, WebP or SVG file, transparent parts as white paper; false with
// the reason in error. With largest_side, a drawing with a longer side is read a whole number of
// times smaller each way, to at most that (each pixel the mean of a square of the drawing's),
// without ever holding all of its pixels. A drawing of more than 64 million pixels, or an SVG
// that would cost more than a drawing needs, is refused before it is decoded.
bool ReadDrawing(const std::string& path, RgbImage& out, std::string& error, int largest_side = 0);

// Draws the pictures `stems` of `dir` on one PNG, each start screen with its dots and number
// labels beside its finished image; false with the reason in error.
bool WriteContactSheet(const std::string& dir, const std::vector<std::string>& stems,
                       const std::string& out, std::string& error);

// The checker: every fault of the picture STEM.DOT, STEM.1 and STEM.2 in `dir`, one line each;
// none for a picture fit to ship.
std::vector<std::string> CheckPicture(const std::string& dir, const std::string& stem);

}  // namespace zz::tool

#endif  // ZZ_TOOLS_TOOL_PICTURE_TOOLS_H
