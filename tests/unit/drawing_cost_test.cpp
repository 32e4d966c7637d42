// zigzaggo-tool picture-from-image and what a drawing may cost: a file that is small on disk but
// declares a huge image is refused at once, an SVG that would take too long to draw is refused
// with what to change, and a photo of many millions of pixels still becomes a picture.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "unit/files_scratch_dir.h"

namespace zz {
namespace {

using Bytes = std::vector<uint8_t>;

struct ToolRun {
  int status = -1;
  // The tool's largest resident memory beyond what this process held when it started the tool
  // (a child counts the memory it is made from until it runs the tool).
  long peak_kb = 0;
};

long ResidentKb() {
  long pages = 0, resident = 0;
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  if (statm == nullptr) return 0;
  if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
  std::fclose(statm);
  return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

// Runs zigzaggo-tool with `args`; its standard error in err.txt.
ToolRun RunTool(const std::vector<std::string>& args) {
  const std::string tool = std::string(ZZ_BIN_DIR) + "/zigzaggo-tool";
  const long before_kb = ResidentKb();
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (!std::freopen("out.txt", "w", stdout) || !std::freopen("err.txt", "w", stderr)) ::_exit(99);
    std::vector<char*> argv{const_cast<char*>(tool.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(tool.c_str(), argv.data());
    ::_exit(98);
  }
  ToolRun run;
  int status = 0;
  struct rusage usage = {};
  if (pid > 0 && ::wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status)) {
    run.status = WEXITSTATUS(status);
    run.peak_kb = usage.ru_maxrss - before_kb;
  }
  return run;
}

void Put(Bytes& b, uint32_t v, int bytes, bool big_endian) {
  for (int k = 0; k < bytes; ++k) {
    const int shift = 8 * (big_endian ? bytes - 1 - k : k);
    b.push_back(static_cast<uint8_t>(v >> shift));
  }
}

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

Bytes PngChunk(const std::string& type, const Bytes& data) {
  Bytes chunk;
  Put(chunk, static_cast<uint32_t>(data.size()), 4, true);
  Bytes body(type.begin(), type.end());
  body.insert(body.end(), data.begin(), data.end());
  chunk.insert(chunk.end(), body.begin(), body.end());
  Put(chunk, static_cast<uint32_t>(::crc32(0, body.data(), static_cast<uInt>(body.size()))), 4,
      true);
  return chunk;
}

// A PNG whose header says 20000 x 20000 and whose data is the first rows of white, deflated:
// a few hundred bytes.
Bytes HugePng() {
  Bytes header;
  Put(header, 20000, 4, true);
  Put(header, 20000, 4, true);
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB
  const Bytes rows(20 * (1 + 3 * 20000), 0xFF);
  uLongf size = ::compressBound(static_cast<uLong>(rows.size()));
  Bytes packed(size);
  ::compress(packed.data(), &size, rows.data(), static_cast<uLong>(rows.size()));
  packed.resize(size);
  return Concat({{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'},
                 PngChunk("IHDR", header),
                 PngChunk("IDAT", packed),
                 PngChunk("IEND", {})});
}

Bytes HugeGif() {
  // A small screen, and a first image of 60000 x 60000 with one code of data.
  Bytes b = {'G', 'I', 'F', '8', '9', 'a'};
  Put(b, 100, 2, false);
  Put(b, 100, 2, false);
  b.insert(b.end(), {0x80, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF});  // two colours
  b.insert(b.end(), {0x21, 0xF9, 4, 0, 0, 0, 0, 0});           // a graphic control extension
  b.push_back(0x2C);
  Put(b, 0, 4, false);
  Put(b, 60000, 2, false);
  Put(b, 60000, 2, false);
  b.insert(b.end(), {0, 2, 2, 0x4C, 0x01, 0, 0x3B});
  return b;
}

Bytes HugeBmp() {
  Bytes b = {'B', 'M'};
  Put(b, 54 + 64, 4, false);
  Put(b, 0, 4, false);
  Put(b, 54, 4, false);
  Put(b, 40, 4, false);
  Put(b, 20000, 4, false);
  Put(b, static_cast<uint32_t>(-20000), 4, false);  // stored from the top
  Put(b, 1, 2, false);
  Put(b, 24, 2, false);
  Put(b, 0, 4, false);
  Put(b, 0, 4, false);
  b.insert(b.end(), 16, 0);
  b.insert(b.end(), 64, 0xFF);
  return b;
}

Bytes HugeWebp() {
  Bytes chunk = {'V', 'P', '8', 'X'};
  Put(chunk, 10, 4, false);
  Put(chunk, 0, 4, false);
  Put(chunk, 16000 - 1, 3, false);
  Put(chunk, 16000 - 1, 3, false);
  Bytes b = {'R', 'I', 'F', 'F'};
  Put(b, static_cast<uint32_t>(4 + chunk.size()), 4, false);
  b.insert(b.end(), {'W', 'E', 'B', 'P'});
  return Concat({b, chunk});
}

Bytes HugeJpeg() {
  // Start of image, a baseline frame header of 60000 x 60000.
  Bytes b = {0xFF, 0xD8, 0xFF, 0xE0};
  Put(b, 16, 2, true);
  b.insert(b.end(), {'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0});
  b.insert(b.end(), {0xFF, 0xC0});
  Put(b, 11, 2, true);
  b.push_back(8);
  Put(b, 60000, 2, true);
  Put(b, 60000, 2, true);
  b.insert(b.end(), {1, 1, 0x11, 0});
  // The scan's header, where the JPEG library stops reading the header, and the end.
  b.insert(b.end(), {0xFF, 0xDA, 0, 8, 1, 1, 0, 0, 63, 0, 0xFF, 0xD9});
  return b;
}

TEST(DrawingCost, AHugeDeclaredSizeIsRefusedBeforeAnyPixelIsDecoded) {
  testing::ScratchDir dir;
  struct Case {
    const char* file;
    Bytes bytes;
    const char* size;
  };
  const Case cases[] = {
      {"huge.png", HugePng(), "20000 x 20000"},  {"huge.gif", HugeGif(), "60000 x 60000"},
      {"huge.bmp", HugeBmp(), "20000 x 20000"},  {"huge.webp", HugeWebp(), "16000 x 16000"},
      {"huge.jpg", HugeJpeg(), "60000 x 60000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ASSERT_LT(c.bytes.size(), 2000u);
    testing::WriteTextFile(c.file, std::string(c.bytes.begin(), c.bytes.end()));
    const ToolRun run = RunTool({"picture-from-image", c.file, "HUGE", "out"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(testing::ReadTextFile("err.txt"),
              std::string("zigzaggo-tool: cannot read ") + c.file + ": its size, " + c.size +
                  ", is not that of a drawing (at most 64 million pixels)\n");
    // Decoded, the smallest of them would take over a gigabyte.
    EXPECT_LT(run.peak_kb, 200 * 1024);
  }
}

TEST(DrawingCost, AnSvgBeyondWhatADrawingNeedsIsRefusedWithWhatToChange) {
  testing::ScratchDir dir;
  // 30,000 short strokes in one path: the drawing library would take minutes over it.
  std::string strokes =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 1000 1000\">\n"
      "<path fill=\"none\" stroke=\"black\" d=\"M 10 10";
  for (int k = 0; k < 30000; ++k)
    strokes +=
        " L " + std::to_string(10 + (k * 37) % 980) + " " + std::to_string(10 + (k * 53) % 980);
  strokes += "\"/>\n</svg>\n";
  // A small drawing carrying five megabytes of notes.
  const std::string padded =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 100 100\">"
      "<!--" +
      std::string(5 * 1024 * 1024, 'x') +
      "--><circle cx=\"50\" cy=\"50\" r=\"40\" fill=\"none\" "
      "stroke=\"black\"/></svg>\n";
  struct Case {
    const char* file;
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {"strokes.svg", strokes,
       "an SVG of 30006 elements and points is more than a drawing needs (at most 20000): "
       "simplify it in the drawing program, or save it as a PNG"},
      {"padded.svg", padded,
       "an SVG of 5120 KB is more than a drawing needs (at most 4096 KB): simplify it in the "
       "drawing program, or save it as a PNG"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    testing::WriteTextFile(c.file, c.text);
    const ToolRun run = RunTool({"picture-from-image", c.file, "SVG", "out"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(testing::ReadTextFile("err.txt"),
              std::string("zigzaggo-tool: cannot read ") + c.file + ": " + c.message + "\n");
  }
}

// A photo of a colouring page, 4000 x 3000: grey paper lit unevenly, with grain, and two
// outlines drawn in pen; --subject, in the photo's own pixels, picks the smaller one.
TEST(DrawingCost, APhotoOfTwelveMillionPixelsStillBecomesAPicture) {
  testing::ScratchDir dir;
  constexpr int kWidth = 4000, kHeight = 3000;
  SDL_Surface* photo =
      SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 24, SDL_PIXELFORMAT_RGB24);
  ASSERT_NE(photo, nullptr);
  uint32_t grain = 12345;
  const auto pen = [](double x, double y, double cx, double cy, double r) {
    return std::fabs(std::hypot(x - cx, y - cy) - r) < 14;
  };
  for (int y = 0; y < kHeight; ++y) {
    auto* row = static_cast<uint8_t*>(photo->pixels) + y * photo->pitch;
    for (int x = 0; x < kWidth; ++x) {
      grain = grain * 1103515245u + 12345u;
      int v = 200 - x / 100 + static_cast<int>((grain >> 16) % 13);
      if (pen(x, y, 1400, 1500, 1100) || pen(x, y, 3300, 1500, 500)) v = 40;
      row[3 * x] = row[3 * x + 1] = static_cast<uint8_t>(v);
      row[3 * x + 2] = static_cast<uint8_t>(v - 10);
    }
  }
  const bool saved = IMG_SaveJPG(photo, "photo.jpg", 90) == 0;
  SDL_FreeSurface(photo);
  ASSERT_TRUE(saved) << IMG_GetError();

  const ToolRun run =
      RunTool({"picture-from-image", "photo.jpg", "PHOTO", "--subject", "3300,1000", "out"});
  ASSERT_EQ(run.status, 0) << testing::ReadTextFile("err.txt");
  // The smaller outline lies right of the middle of the picture area (x 104 to 639).
  const std::string dots = testing::ReadTextFile("out/PHOTO.DOT");
  int lowest_x = 640;
  for (size_t at = 0; at < dots.size(); at = dots.find('\n', at) + 1) {
    lowest_x = std::min(lowest_x, std::atoi(dots.c_str() + at));
    if (dots.find('\n', at) == std::string::npos) break;
  }
  EXPECT_GT(lowest_x, 104 + 536 / 2) << dots;
}

}  // namespace
}  // namespace zz
