// The PCX picture loader: draws a 16-colour, four-plane, run-length coded PCX image straight
// into the screen's plane memory, with the palette the screen already has.
#ifndef ZZ_FILES_PCX_H
#define ZZ_FILES_PCX_H

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace zz {

struct Machine;
class ByteInput;

constexpr int kPcxHeaderSize = 128;
constexpr int kPlaneBytesPerRow = 80;  // one screen row of one plane
constexpr int kPlaneBytes = kPlaneBytesPerRow * 480;

// Draws the PCX file with its first row at screen row `top` and each row's first byte at byte
// column `left` (8 pixels a column). A header of another kind prints three lines on the text
// cursor and draws nothing. A read error of the file ends the program after its message and a
// key press.
void LoadPcx(Machine& m, const std::string& file_name, int top, int left);

// The drawing step on any byte stream positioned at the header. Returns 0, or the error number
// of a failed read, which stops the drawing where it happened.
int DrawPcx(Machine& m, ByteInput& in, int top, int left);

// A read error while an image is drawn stops the program: the cursor goes to row 1, column 1,
// the speaker sounds 800 Hz for half a tick, "Error: " and the number are written, and after a
// key press the text screen comes back and the program ends (EndProgram).
[[noreturn]] void PcxReadErrorEnd(Machine& m, int error);

// A picture of colour indices as a PCX file of the kind LoadPcx draws: manufacturer 10,
// version 5, four planes of one bit, ceil(width / 8) bytes per plane row (bits past the width
// are white), runs of up to 63 bytes that stay within one image row. `palette` (0xRRGGBB per
// index) goes into the header's palette, which the game does not use.
std::vector<uint8_t> EncodePcx(int width, int height, const std::vector<uint8_t>& pixels,
                               const std::array<uint32_t, 16>& palette);

}  // namespace zz

#endif  // ZZ_FILES_PCX_H
