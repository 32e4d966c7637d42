#include "files/pcx.h"

#include <algorithm>
#include <cstring>

#include "files/container.h"
#include "platform/bytes.h"
#include "platform/files.h"
#include "platform/machine.h"
#include "platform/messages.h"
#include "platform/screen.h"
#include "platform/speaker.h"

namespace zz {
namespace {

constexpr size_t kChunkBytes = 16384;

// Pixel data read in large chunks, never more than remain in the file.
class ChunkReader {
 public:
  ChunkReader(ByteInput& in, int64_t remaining) : in_(in), remaining_(remaining) {}
  // The next byte; false at the end of the data or on a read error (then error() says which).
  bool Next(uint8_t& byte) {
    if (at_ == size_ && !Refill()) return false;
    byte = buffer_[at_++];
    return true;
  }
  int error() const { return error_; }

 private:
  bool Refill() {
    if (remaining_ <= 0 || error_ != kFileOk) return false;
    const size_t want = static_cast<size_t>(std::min<int64_t>(remaining_, kChunkBytes));
    size_t got = 0;
    error_ = in_.Read(buffer_, want, got);
    if (error_ != kFileOk || got == 0) {
      remaining_ = 0;
      return false;
    }
    remaining_ -= static_cast<int64_t>(got);
    at_ = 0;
    size_ = got;
    return true;
  }
  ByteInput& in_;
  int64_t remaining_;
  uint8_t buffer_[kChunkBytes];
  size_t at_ = 0;
  size_t size_ = 0;
  int error_ = kFileOk;
};

// Writes v into one plane at an offset of plane memory: bit p of the colour index of the eight
// pixels there takes bit 7 - k of v. Offsets outside the screen's plane memory are left alone.
inline void WritePlaneByte(Screen& s, int plane, int64_t offset, uint8_t v) {
  if (offset < 0 || offset >= kPlaneBytes) return;
  uint8_t* px = s.pixels.data() + (offset / kPlaneBytesPerRow) * kScreenWidth +
                (offset % kPlaneBytesPerRow) * 8;
  const uint8_t bit = static_cast<uint8_t>(1u << plane);
  const uint8_t keep = static_cast<uint8_t>(~bit);
  for (int k = 0; k < 8; ++k) {
    px[k] = static_cast<uint8_t>((px[k] & keep) | (((v >> (7 - k)) & 1u) << plane));
  }
}

}  // namespace

void PcxReadErrorEnd(Machine& m, int error) {
  SetTextCursor(m, 1, 1);
  QueueTone(m, 800, 0.5);
  PrintLine(m, "Error: " + NumberText(error));
  m.host.WriteErrorLine("Error: " + NumberText(error));
  while (ReadKey(m).empty()) m.host.IdleWait();
  SetTextMode(m);
  EndProgram(kFatalExitStatus);
}

int DrawPcx(Machine& m, ByteInput& in, int top, int left) {
  const int64_t length = in.Length();
  uint8_t header[kPcxHeaderSize] = {};
  size_t got = 0;
  // Header bytes missing from a short file read as zero.
  const int error = in.Read(header, sizeof header, got);
  if (error != kFileOk) return error;

  const int manufacturer = header[0];
  const int version = header[1];
  if (manufacturer != 10 && version != 5) {
    std::string line = "mfg: " + NumberText(manufacturer);
    line.resize(14, ' ');
    PrintLine(m, "");
    PrintLine(m, line + "Version" + NumberText(version));
    PrintLine(m, Message("text screen", "Incorrect PCX version"));
    return kFileOk;
  }

  const int w1 = ReadSignedWord(header + 8) - ReadSignedWord(header + 4);
  const int h1 = ReadSignedWord(header + 10) - ReadSignedWord(header + 6);
  // The image is moved to the screen's edge when it would not fit, never clipped.
  if (top > 477 - h1) top = 0;
  if (left > (639 - w1) / 8) left = 0;
  // A bytes-per-line count below 1 gives rows of no bytes.
  const int line_bytes = std::max<int>(0, ReadSignedWord(header + 66));

  ChunkReader data(in, length - static_cast<int64_t>(got));
  Screen& s = m.screen;
  const int64_t origin = static_cast<int64_t>(top) * kPlaneBytesPerRow + left;
  bool drawn = false;
  for (int64_t r = 0; r <= h1; ++r) {
    const int64_t row = origin + r * kPlaneBytesPerRow;
    // Everything from here on would land below the screen: a taller picture is cut there.
    if (row >= kPlaneBytes) break;
    int plane = 0;
    int i = 0;
    while (plane < 4) {
      if (i == line_bytes) {
        ++plane;
        i = 0;
        continue;
      }
      uint8_t b;
      if (!data.Next(b)) {
        if (drawn) ++s.version;
        return data.error();
      }
      int count = 1;
      if ((b & 0xC0) == 0xC0) {
        count = b & 0x3F;
        if (!data.Next(b)) {
          if (drawn) ++s.version;
          return data.error();
        }
      }
      // A run goes on into the next plane of the row; what passes plane 3 is dropped.
      for (; count > 0 && plane < 4; --count) {
        WritePlaneByte(s, plane, row + i, b);
        drawn = true;
        if (++i == line_bytes) {
          ++plane;
          i = 0;
        }
      }
    }
  }
  if (drawn) ++s.version;
  return kFileOk;
}

void LoadPcx(Machine& m, const std::string& file_name, int top, int left) {
  int error;
  {
    GameFile file;
    // A file that cannot be opened reads as an empty one: its header is not accepted.
    OpenGameFile(m, file_name, kOpenRead, file);
    if (file.IsOpen()) {
      GameFileInput input(file);
      error = DrawPcx(m, input, top, left);
    } else {
      MemoryInput nothing(nullptr, 0);
      error = DrawPcx(m, nothing, top, left);
    }
  }
  if (error != kFileOk) PcxReadErrorEnd(m, error);
}

std::vector<uint8_t> EncodePcx(int width, int height, const std::vector<uint8_t>& pixels,
                               const std::array<uint32_t, 16>& palette) {
  width = std::clamp(width, 1, 32767);
  height = std::clamp(height, 1, 32767);
  const int line_bytes = (width + 7) / 8;
  std::vector<uint8_t> out(kPcxHeaderSize, 0);
  auto put_word = [&](size_t at, int v) {
    out[at] = static_cast<uint8_t>(v & 0xFF);
    out[at + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
  };
  out[0] = 10;  // manufacturer
  out[1] = 5;   // version
  out[2] = 1;   // run-length coded
  out[3] = 1;   // bits per pixel and plane
  put_word(8, width - 1);
  put_word(10, height - 1);
  put_word(12, 640);
  put_word(14, 480);
  for (int c = 0; c < 16; ++c) {
    out[16 + 3 * c] = static_cast<uint8_t>(palette[c] >> 16);
    out[17 + 3 * c] = static_cast<uint8_t>(palette[c] >> 8);
    out[18 + 3 * c] = static_cast<uint8_t>(palette[c]);
  }
  out[65] = 4;  // planes
  put_word(66, line_bytes);
  put_word(68, 1);  // colour palette

  std::vector<uint8_t> row(static_cast<size_t>(line_bytes) * 4);
  for (int y = 0; y < height; ++y) {
    std::fill(row.begin(), row.end(), 0);
    for (int x = 0; x < line_bytes * 8; ++x) {
      const size_t at =
          static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
      const int colour = x < width && at < pixels.size() ? pixels[at] & 15 : 15;
      for (int p = 0; p < 4; ++p) {
        if (colour & (1 << p)) row[static_cast<size_t>(p * line_bytes + x / 8)] |= 0x80 >> (x % 8);
      }
    }
    for (size_t k = 0; k < row.size();) {
      size_t n = 1;
      while (k + n < row.size() && n < 63 && row[k + n] == row[k]) ++n;
      if (n > 1 || (row[k] & 0xC0) == 0xC0) out.push_back(static_cast<uint8_t>(0xC0 | n));
      out.push_back(row[k]);
      k += n;
    }
  }
  return out;
}

}  // namespace zz
