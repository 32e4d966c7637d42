// Screen, text and drawing services on one 640x480 surface of 16 colour indices.
//
// Every picture, button, dot and dialog is drawn with these operations. The surface holds colour
// indices; the palette maps them to the 64-colour EGA set. A stored image (CaptureImage/PutImage)
// is the width and height words followed by each row as four plane blocks, plane 3 first.
#ifndef ZZ_PLATFORM_SCREEN_H
#define ZZ_PLATFORM_SCREEN_H

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace zz {

struct Machine;

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;

// The 80 x 25 text screen, drawn in 8 x 16 cells with the VGA text font: 640 x 400 pixels,
// centred on the 640 x 480 frame of the window.
constexpr int kTextScreenColumns = 80;
constexpr int kTextScreenRows = 25;
constexpr int kTextScreenTop = (kScreenHeight - kTextScreenRows * 16) / 2;
// Its colours: light grey characters on black, as the text mode starts.
constexpr int kTextInk = 7;
constexpr int kTextPaper = 0;
constexpr uint32_t kTextInkRgb = 0xAAAAAA;
// Each cell holds a glyph number (platform/font.h): a code of code page 437, or an extra letter.
using TextCells = std::array<uint16_t, kTextScreenColumns * kTextScreenRows>;
constexpr TextCells BlankTextCells() {
  TextCells cells{};
  for (uint16_t& c : cells) c = ' ';
  return cells;
}

struct Screen {
  std::array<uint8_t, kScreenWidth * kScreenHeight> pixels{};  // colour index per pixel, row-major
  // 6-bit EGA colour per index; the graphics mode starts with the standard EGA colours.
  std::array<uint8_t, 16> palette{0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
  uint8_t border = 0;
  bool graphics = false;  // false: the text screen (our terminal) is showing
  int text_row = 1;       // text cursor, 1-based
  int text_column = 1;
  TextCells text = BlankTextCells();  // the text screen's characters, row by row
  uint64_t text_version = 0;          // bumped by every change of the text screen
  int font_height = 16;               // font last selected for graphics text: 8, 14 or 16
  int pen_x = 0;                      // DrawPath's current point, colour and turn angle
  int pen_y = 0;
  int pen_colour = 15;
  int pen_angle = 0;
  // Bumped by every change of pixels or palette, so a host presents only changed frames.
  uint64_t version = 0;
};

using StoredImage = std::vector<uint8_t>;

enum class PutMode { kCopy, kAnd };

// RGB of a 6-bit EGA colour: bits 0-2 add blue, green, red at 2/3, bits 3-5 at 1/3.
uint32_t EgaColourRgb(int ega_colour);  // 0xRRGGBB

// The 640x480 surface, all pixels colour 0, the standard EGA palette, the text cursor at 1,1.
void SetGraphicsMode(Machine& m);
void SetTextMode(Machine& m);  // back to the 80x25 text screen
void ClearText(Machine& m);
// Writes text at the text cursor and moves to the start of the next line: on the text screen
// (our terminal) or, in graphics mode, in 8x16 cells on the surface as the BIOS teletype does.
void PrintLine(Machine& m, const std::string& text);
void SetTextCursor(Machine& m, int row, int column);
// Writes text at the text cursor and leaves the cursor after it (a prompt).
void PrintText(Machine& m, const std::string& text);
// Waits for a line typed on the text screen, echoed as it is typed, and moves the cursor to the
// next line. With no keyboard to type on, the host's line (a test's input) or none is taken.
std::string InputLine(Machine& m);
// A fatal message: each line on the screen at the text cursor and on the error output; the
// screen stays until a key is pressed or a few seconds have passed. Then the program ends with
// a status that tells a launcher it failed.
[[noreturn]] void EndWithMessage(Machine& m, const std::vector<std::string>& lines);
// The text screen as colour indices of a 640 x 480 frame (kTextInk on kTextPaper), with the
// cursor's underline when cursor_on.
void DrawTextScreen(const Screen& s, bool cursor_on, uint8_t* frame);
// Whether anything is written on the text screen.
bool TextScreenWritten(const Screen& s);

void SetPaletteEntry(Machine& m, int index, int colour);

void DrawLine(Machine& m, int x1, int y1, int x2, int y2, int colour);
void DrawStyledLine(Machine& m, int x1, int y1, int x2, int y2, int colour, uint16_t pattern);
void DrawBox(Machine& m, int x1, int y1, int x2, int y2, int colour);
void FillBox(Machine& m, int x1, int y1, int x2, int y2, int colour);
void DrawCircle(Machine& m, int x, int y, int r, int colour);
// Fills from (x, y) over every pixel reachable in horizontal spans without crossing `border`.
void FloodFill(Machine& m, int x, int y, int colour, int border);
void FloodFill(Machine& m, int x, int y, int colour);  // border is the fill colour
// Draws a path string from the current point, colour and turn angle, which persist between
// calls. An X command runs `x_string` (the program only runs "BM<x>,<y>" that way).
void DrawPath(Machine& m, const std::string& commands, const std::string& x_string = {});
// The rectangle, corners in either order and edges included, as a stored image. Only the part
// on the surface is kept (an empty 0 x 0 image when none is).
StoredImage CaptureImage(Machine& m, int x1, int y1, int x2, int y2);
// The rectangle, as CaptureImage stores it, into the front of a window's save-under buffer,
// which grows when the image is larger; PutImage of the buffer puts the screen back.
void SaveUnder(Machine& m, int x1, int y1, int x2, int y2, std::vector<uint8_t>& save_under);
// Places a stored image with its top left corner at (x, y); pixels that would fall off the
// surface are left out. An image shorter than its width and height words say draws nothing.
void PutImage(Machine& m, int x, int y, const StoredImage& image, PutMode mode);
// The same for an image held elsewhere (the sprite bank), trusted to be complete.
void PutImage(Machine& m, int x, int y, const uint8_t* image, PutMode mode);
int ReadPixel(const Machine& m, int x, int y);  // 0 off the surface
void PutPixel(Machine& m, int x, int y, int colour);
// "" when no key waits; one character; or NUL then the scan code for an extended key.
std::string ReadKey(Machine& m);
// The format with its first field "\<n spaces>\" (n + 2 columns) holding the text, left-aligned,
// cut or padded with blanks; other characters are copied. Output stops at a second field, which
// has no text left for it.
std::string FormatField(const std::string& format, const std::string& text);
// The number-to-text form: decimal, with a minus sign when negative and a blank otherwise
// (7 gives " 7").
std::string NumberText(int n);

// One character cell of graphics text at pixel (x, y) from the font of the given height (8, 14
// or 16; any other height is taken as 16): a glyph number of platform/font.h. With xor_mode the
// glyph's pixels are XORed with colour, as the BIOS writes with bit 7 of the colour set; otherwise
// glyph pixels take colour and the rest stay.
void DrawGlyph(Machine& m, int x, int y, int glyph, int colour, bool xor_mode, int font_height);

}  // namespace zz

#endif  // ZZ_PLATFORM_SCREEN_H
