// The contact sheet: every picture of a directory on one PNG, its start screen with the dots
// and number labels as the game draws them beside its finished image, two pictures a row.
#include <algorithm>
#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "app/game.h"
#include "commands.h"
#include "desktop/png.h"
#include "files/container.h"
#include "files/pcx.h"
#include "picture_tools.h"
#include "platform/font.h"
#include "platform/host/headless/headless_host.h"
#include "platform/machine.h"
#include "platform/screen.h"
#include "play/labels.h"
#include "play/picture_file.h"
#include "ui/sprites.h"

namespace zz::tool {
namespace {

using Bytes = std::vector<uint8_t>;

constexpr int kAreaWidth = kScreenWidth - kPictureAreaLeft;  // 540: the picture area
constexpr int kGap = 8;                                      // between the two screens of a picture
constexpr int kMargin = 16;                                  // around and between pictures
constexpr int kCaption = 20;                                 // the name's row above a picture
constexpr int kPerRow = 2;
constexpr int kCellWidth = 2 * kAreaWidth + kGap;
// The caption's row and the screen rows CopyArea takes, 0 to kPaletteTop - 1.
constexpr int kCellHeight = kCaption + kPaletteTop;
constexpr int kSheetColour = 7;

// Draws the packed image at (104, 0) as the game does; false when it does not unpack.
bool DrawPacked(Machine& m, const std::string& path) {
  Bytes packed;
  // Nothing is drawn until the file has been read and unpacked, so a missing or damaged container
  // leaves the screen as the caller cleared it.
  if (!ReadFileBytes(path, packed)) return false;
  MemoryInput in(packed);
  MemoryOutput pcx;
  if (DecompressContainer(in, pcx, 1 << 20) != kContainerOk) return false;
  MemoryInput image(pcx.bytes);
  return DrawPcx(m, image, 0, 13) == 0;
}

// Copies colour numbers, not colours: they keep their meaning because the sheet's palette is
// filled from kPaletteValues in the same order. The caller must leave room for the whole area, as
// nothing is clipped here.
void CopyArea(const Machine& m, IndexedImage& sheet, int left, int top) {
  for (int y = 0; y < kPaletteTop; ++y) {
    for (int x = 0; x < kAreaWidth; ++x)
      sheet.pixels[static_cast<size_t>((top + y) * sheet.width + left + x)] =
          static_cast<uint8_t>(ReadPixel(m, kPictureAreaLeft + x, y));
  }
}

// Draws one glyph of 8 x 14 pixels for each byte of the text, so character k starts 8 * k pixels
// from left. Only set bits are written, in colour 0; the sheet's own colour shows between them.
void Caption(IndexedImage& sheet, const std::string& text, int left, int top) {
  for (size_t k = 0; k < text.size(); ++k) {
    const uint8_t* glyph = FontGlyph(14, static_cast<uint8_t>(text[k]));
    for (int row = 0; row < 14; ++row) {
      for (int col = 0; col < 8; ++col) {
        // The top bit is the leftmost pixel: column 0 tests bit 7, column 7 tests bit 0.
        if ((glyph[row] >> (7 - col)) & 1)
          sheet.pixels[static_cast<size_t>((top + row) * sheet.width + left +
                                           8 * static_cast<int>(k) + col)] = 0;
      }
    }
  }
}

}  // namespace

// One machine's screen serves for all the pictures: each is drawn there twice, start screen and
// finished image, and copied to its cell after each drawing. A missing image is noted in the
// caption and does not stop the sheet; the result is that of writing the PNG.
bool WriteContactSheet(const std::string& dir_name, const std::vector<std::string>& stems,
                       const std::string& out, std::string& error) {
  const std::filesystem::path dir = dir_name;
  // Two pictures a row; a picture on its own (a preview) is as wide as itself.
  const int per_row = std::min(kPerRow, std::max(1, static_cast<int>(stems.size())));
  // Rounds up, so an odd last picture gets a row: 5 pictures at 2 a row make (5 + 1) / 2 = 3 rows.
  const int rows = (static_cast<int>(stems.size()) + per_row - 1) / per_row;
  IndexedImage sheet;
  // One margin at the left and one after each cell: two a row give 16 + 2 * (1088 + 16) = 2224
  // pixels, a single picture 1120.
  sheet.width = kMargin + per_row * (kCellWidth + kMargin);
  sheet.height = kMargin + rows * (kCellHeight + kMargin);
  sheet.pixels.assign(static_cast<size_t>(sheet.width * sheet.height), kSheetColour);
  for (size_t i = 0; i < sheet.palette.size(); ++i)
    sheet.palette[i] = EgaColourRgb(kPaletteValues[i]);

  HeadlessHost host;
  Machine m(host);
  SetGraphicsMode(m);
  SpriteBank sprites;
  FillSpriteBank(sprites);
  for (size_t k = 0; k < stems.size(); ++k) {
    const std::string& stem = stems[k];
    // The column is k % per_row and the row k / per_row, both worked out before the
    // multiplication. Picture 3 at two a row is in column 1, so its left is 16 + 1104 = 1120.
    const int left = kMargin + static_cast<int>(k) % per_row * (kCellWidth + kMargin);
    const int top = kMargin + static_cast<int>(k) / per_row * (kCellHeight + kMargin);
    Bytes dot_bytes;
    // The result is not checked: a file that cannot be opened leaves dot_bytes empty.
    ReadFileBytes((dir / (stem + ".DOT")).string(), dot_bytes);
    const std::vector<Dot> dots = ReadPictureDots(dot_bytes);
    std::string caption = stem + "  " + std::to_string(dots.size()) + " dots";

    // The start screen: the start image, then each dot's disc and label, as a picture starts.
    FillBox(m, 0, 0, kScreenWidth - 1, kScreenHeight - 1, kPaperColour);
    if (!DrawPacked(m, (dir / (stem + ".1")).string())) caption += "  (no start image)";
    for (size_t i = 0; i < dots.size(); ++i) {
      // The order matters: the disc goes over the start image, its fill starts from the centre of
      // the circle just drawn, and the label comes last so that its own disc cannot cover it.
      // Labels count from 1, the dots from 0.
      DrawCircle(m, dots[i].x, dots[i].y, kDotRadius, kUnjoinedDotColour);
      FloodFill(m, dots[i].x, dots[i].y, kUnjoinedDotColour);
      DrawDotLabel(m, sprites, 0, static_cast<int>(i + 1), dots[i].labelX, dots[i].labelY);
    }
    CopyArea(m, sheet, left, top + kCaption);

    // Clears the dots and labels away, so that they do not show around the finished image or in
    // place of a missing one.
    FillBox(m, 0, 0, kScreenWidth - 1, kScreenHeight - 1, kPaperColour);
    if (!DrawPacked(m, (dir / (stem + ".2")).string())) caption += "  (no finished image)";
    CopyArea(m, sheet, left + kAreaWidth + kGap, top + kCaption);
    // Drawn last because either image may have added a note to the caption. Two rows down, the
    // 14-row glyphs leave 4 free rows of the 20 above the picture.
    Caption(sheet, caption, left, top + 2);
  }
  return WriteIndexedPng(out, sheet, error);
}

// Wrong words end with status 2, a directory or output that fails with 1. Pictures lacking an
// image still count as success.
int ContactSheet(const Args& args) {
  static const char kHelp[] =
      "usage: zigzaggo-tool contact-sheet OUT.png [DIR]\n"
      "Draws every picture STEM.DOT of DIR (default: the current directory), in name order,\n"
      "as a PNG: its start screen with the dots and their number labels as the game draws\n"
      "them, beside its finished image, two pictures a row, each under its name.\n";
  if (WantsHelp(args, kHelp)) return 0;
  for (const std::string& a : args) {
    if (a.compare(0, 2, "--") == 0) return Refuse("unknown option " + a);
  }
  if (args.empty() || args.size() > 2) return Refuse("contact-sheet needs OUT.png (see --help)");
  const std::filesystem::path dir = args.size() == 2 ? args[1] : ".";
  std::vector<std::string> stems;
  std::error_code ec;
  // With ec given, a directory that cannot be opened makes the loop run zero times instead of
  // throwing; ec is looked at before the empty list, so the two cases get different messages.
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    // The match is case-sensitive, and only the last extension is cut off: "A.B.DOT" gives the
    // stem "A.B".
    if (entry.path().extension() == ".DOT") stems.push_back(entry.path().stem().string());
  }
  if (ec) return Fail("cannot read the directory " + dir.string());
  if (stems.empty()) return Fail("no picture (STEM.DOT) in " + dir.string());
  // A directory is listed in no set order; sorting makes the sheet's order repeatable.
  std::sort(stems.begin(), stems.end());

  std::string error;
  if (!WriteContactSheet(dir.string(), stems, args[0], error)) return Fail(error);
  std::printf("%s: %zu pictures\n", args[0].c_str(), stems.size());
  return 0;
}

}  // namespace zz::tool
