#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "files/container.h"
#include "files/pcx.h"
#include "platform/files.h"
#include "platform/host/headless/headless_host.h"
#include "platform/machine.h"
#include "platform/screen.h"
#include "unit/host_log.h"

namespace zz {
namespace {

using Bytes = std::vector<uint8_t>;

struct PcxHeader {
  int manufacturer = 10;
  int version = 5;
  int xmin = 0, ymin = 0, xmax = 7, ymax = 0;
  int line_bytes = 1;
};

Bytes Pcx(const PcxHeader& h, const Bytes& data) {
  Bytes out(128, 0);
  out.reserve(128 + data.size());
  auto word = [&](size_t at, int v) {
    out[at] = static_cast<uint8_t>(v & 0xFF);
    out[at + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
  };
  out[0] = static_cast<uint8_t>(h.manufacturer);
  out[1] = static_cast<uint8_t>(h.version);
  out[2] = 1;
  out[3] = 1;
  word(4, h.xmin);
  word(6, h.ymin);
  word(8, h.xmax);
  word(10, h.ymax);
  out[65] = 4;
  word(66, h.line_bytes);
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

Bytes Repeated(const Bytes& part, size_t times) {
  Bytes out;
  for (size_t k = 0; k < times; ++k) out.insert(out.end(), part.begin(), part.end());
  return out;
}

class PcxTest : public ::testing::Test {
 protected:
  PcxTest() : m(host) {
    SetGraphicsMode(m);
    m.screen.pixels.fill(15);
  }
  int Draw(const Bytes& file, int top, int left) {
    MemoryInput in(file);
    return DrawPcx(m, in, top, left);
  }
  int Pixel(int x, int y) const { return m.screen.pixels[static_cast<size_t>(y) * 640 + x]; }
  // The top left pixel that is no longer white, or (-1, -1).
  std::pair<int, int> FirstChanged() const {
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x)
        if (Pixel(x, y) != 15) return {x, y};
    return {-1, -1};
  }
  HeadlessHost host;
  Machine m;
};

TEST_F(PcxTest, AcceptsManufacturerTenOrVersionFive) {
  struct Case {
    int manufacturer, version;
    bool drawn;
  };
  for (const Case c : {Case{10, 0, true}, Case{10, 3, true}, Case{0, 5, true}, Case{77, 5, true},
                       Case{0, 2, false}, Case{11, 4, false}}) {
    m.screen.pixels.fill(15);
    PcxHeader h;
    h.manufacturer = c.manufacturer;
    h.version = c.version;
    EXPECT_EQ(Draw(Pcx(h, {0, 0, 0, 0}), 200, 20), kFileOk);
    EXPECT_EQ(Pixel(160, 200), c.drawn ? 0 : 15) << c.manufacturer << " " << c.version;
  }
}

TEST_F(PcxTest, RefusedHeaderPrintsThreeLines) {
  SetTextMode(m);
  PcxHeader h;
  h.manufacturer = 0;
  h.version = 2;
  const uint64_t version_before = m.screen.version;
  Draw(Pcx(h, {0, 0, 0, 0}), 0, 0);
  h.manufacturer = 255;
  h.version = 17;
  Draw(Pcx(h, {}), 0, 0);
  const std::vector<std::string> expected = {
      "", "mfg:  0       Version 2",  "Incorrect PCX version",
      "", "mfg:  255     Version 17", "Incorrect PCX version"};
  EXPECT_EQ(host.text_lines(), expected);
  EXPECT_EQ(m.screen.version, version_before);
}

struct PlacementCase {
  const char* name;
  int xmin, xmax, ymin, ymax;
  int top, left;
  int want_x, want_y;
};

class PcxPlacement : public PcxTest, public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(PcxPlacement, MovesAnImageThatWouldNotFit) {
  const PlacementCase& c = GetParam();
  PcxHeader h;
  h.xmin = c.xmin;
  h.xmax = c.xmax;
  h.ymin = c.ymin;
  h.ymax = c.ymax;
  h.line_bytes = 1;
  // One black byte per plane of the first row: eight black pixels at the image's corner.
  Draw(Pcx(h, Bytes{0, 0, 0, 0}), c.top, c.left);
  EXPECT_EQ(FirstChanged(), std::make_pair(c.want_x, c.want_y));
  EXPECT_EQ(Pixel(c.want_x + 7, c.want_y), 0);
  EXPECT_EQ(Pixel(c.want_x + 8, c.want_y), 15);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, PcxPlacement,
    ::testing::Values(PlacementCase{"Rows350AtTop130GoToTop", 0, 7, 0, 349, 130, 18, 144, 0},
                      PlacementCase{"Rows348StayAtTop130", 0, 7, 0, 347, 130, 18, 144, 130},
                      PlacementCase{"Row477Limit", 0, 7, 10, 12, 475, 0, 0, 475},
                      PlacementCase{"PastRow477Limit", 0, 7, 10, 12, 476, 0, 0, 0},
                      PlacementCase{"FullWidthLandsAtLeftZero", 0, 639, 0, 0, 0, 13, 0, 0},
                      PlacementCase{"Width536StaysAtColumn13", 0, 535, 0, 0, 0, 13, 104, 0},
                      PlacementCase{"Width536AtColumn14Moves", 0, 535, 0, 0, 0, 14, 0, 0},
                      PlacementCase{"Width537AtColumn13Moves", 0, 536, 0, 0, 0, 13, 0, 0},
                      PlacementCase{"SizeFromMinAndMax", 100, 635, 50, 399, 130, 13, 104, 0}),
    [](const ::testing::TestParamInfo<PlacementCase>& info) { return info.param.name; });

TEST_F(PcxTest, RunCrossesFromPlaneZeroIntoPlaneOne) {
  PcxHeader h;
  h.xmax = 15;
  h.line_bytes = 2;
  // Three FFh bytes: plane 0 bytes 0 and 1, then plane 1 byte 0; the rest of the row is 0.
  Draw(Pcx(h, {0xC3, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00}), 0, 0);
  for (int x = 0; x < 8; ++x) EXPECT_EQ(Pixel(x, 0), 3) << x;
  for (int x = 8; x < 16; ++x) EXPECT_EQ(Pixel(x, 0), 1) << x;
  EXPECT_EQ(Pixel(16, 0), 15);
}

TEST_F(PcxTest, RunPastPlaneThreeIsDroppedAndTheNextRowStartsAfresh) {
  PcxHeader h;
  h.ymax = 1;
  // Row 0: a run of nine 0Fh covers the four planes, five are dropped. Row 1: four literals.
  Draw(Pcx(h, {0xC9, 0x0F, 0x80, 0x00, 0x80, 0x00}), 0, 0);
  for (int x = 0; x < 4; ++x) EXPECT_EQ(Pixel(x, 0), 0) << x;
  for (int x = 4; x < 8; ++x) EXPECT_EQ(Pixel(x, 0), 15) << x;
  EXPECT_EQ(Pixel(0, 1), 5);  // planes 0 and 2
  for (int x = 1; x < 8; ++x) EXPECT_EQ(Pixel(x, 1), 0) << x;
}

TEST_F(PcxTest, PlaneBytesOnlyChangeTheirOwnBit) {
  PcxHeader h;
  m.screen.pixels.fill(10);  // 1010b
  // Plane 0 all ones, plane 1 all zeros, then the data ends: planes 2 and 3 keep their bits.
  Draw(Pcx(h, {0xC1, 0xFF, 0x00}), 0, 0);
  for (int x = 0; x < 8; ++x) EXPECT_EQ(Pixel(x, 0), 9) << x;
  EXPECT_EQ(Pixel(8, 0), 10);
  // A run of count 0 is empty; its value byte is taken all the same.
  Draw(Pcx(h, {0xC1, 0xFF, 0xC0, 0x55, 0x00, 0x80, 0x01}), 0, 0);
  EXPECT_EQ(Pixel(0, 0), 1 | 4);
  EXPECT_EQ(Pixel(7, 0), 1 | 8);
  EXPECT_EQ(Pixel(3, 0), 1);
}

TEST_F(PcxTest, RowsLongerThanTheScreenContinueOnTheNextRow) {
  PcxHeader h;
  h.xmax = 719;
  h.line_bytes = 90;
  // Plane 0..3 each 90 bytes of 00h: rows of 720 black pixels, laid out as plane memory is.
  Draw(Pcx(h, Repeated({0xC2, 0x00}, 180)), 0, 0);
  EXPECT_EQ(Pixel(639, 0), 0);
  EXPECT_EQ(Pixel(79, 1), 0);
  EXPECT_EQ(Pixel(80, 1), 15);
}

TEST_F(PcxTest, PaletteBytesChangeNothing) {
  Bytes file = Pcx(PcxHeader{}, {0x00, 0x00, 0x00, 0x00});
  for (int k = 16; k < 64; ++k) file[static_cast<size_t>(k)] = static_cast<uint8_t>(k * 7);
  const auto palette = m.screen.palette;
  Draw(file, 0, 0);
  EXPECT_EQ(m.screen.palette, palette);
  EXPECT_EQ(Pixel(0, 0), 0);
}

TEST_F(PcxTest, NothingIsWrittenOutsideTheScreen) {
  // Taller than the screen: moved to top 0 and cut at the bottom edge.
  PcxHeader tall;
  tall.xmax = 639;
  tall.ymax = 32766;
  tall.line_bytes = 80;
  const Bytes black_row = {0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xC5, 0x00};
  EXPECT_EQ(Draw(Pcx(tall, Repeated(black_row, 600)), 300, 13), kFileOk);
  EXPECT_EQ(Pixel(0, 0), 0);
  EXPECT_EQ(Pixel(639, 479), 0);

  // Bytes per line far beyond the screen: the first row fills all plane memory and stops there.
  m.screen.pixels.fill(15);
  PcxHeader wide;
  wide.line_bytes = 32767;
  EXPECT_EQ(Draw(Pcx(wide, Repeated({0xFF, 0x00}, 2200)), 100, 0), kFileOk);
  EXPECT_EQ(Pixel(0, 99), 15);
  EXPECT_EQ(Pixel(0, 100), 0);
  EXPECT_EQ(Pixel(639, 479), 0);

  // Bytes per line of 0 or below: rows of nothing.
  for (int line_bytes : {0, -1, -32768}) {
    m.screen.pixels.fill(15);
    PcxHeader none;
    none.ymax = 32767;
    none.ymin = -32768;
    none.line_bytes = line_bytes;
    EXPECT_EQ(Draw(Pcx(none, {0x00, 0x00}), 0, 0), kFileOk);
    EXPECT_EQ(FirstChanged(), std::make_pair(-1, -1));
  }
}

TEST_F(PcxTest, ShortDataLeavesTheMissingRowsAsTheyWere) {
  PcxHeader h;
  h.ymax = 9;
  EXPECT_EQ(Draw(Pcx(h, {0, 0, 0, 0, 0, 0, 0, 0, 0xC8}), 0, 0), kFileOk);
  EXPECT_EQ(Pixel(0, 1), 0);
  EXPECT_EQ(Pixel(0, 2), 15);
  EXPECT_EQ(Draw(Bytes{10, 5, 1}, 0, 0), kFileOk);  // a header cut short draws nothing
  EXPECT_EQ(Pixel(0, 2), 15);
}

class FailingRead : public MemoryInput {
 public:
  using MemoryInput::MemoryInput;
  int Read(void* buffer, size_t size, size_t& got) override {
    if (++reads == 2) {
      got = 0;
      return kFileDeviceError;
    }
    return MemoryInput::Read(buffer, size, got);
  }
  int reads = 0;
};

TEST_F(PcxTest, ReadErrorStopsTheDrawingAndEndsTheProgramAfterAKey) {
  const Bytes file = Pcx(PcxHeader{}, {0, 0, 0, 0});
  FailingRead in(file);
  EXPECT_EQ(DrawPcx(m, in, 0, 0), kFileDeviceError);
  EXPECT_EQ(Pixel(0, 0), 15);

  // The message goes to the first character cell of the graphics screen; then, after a key,
  // the text screen comes back and the program ends.
  m.screen.pixels.fill(0);
  SetTextCursor(m, 10, 30);
  host.ScheduleKey(500000, "x");
  EXPECT_THROW(PcxReadErrorEnd(m, kFileDeviceError), ProgramEnd);
  EXPECT_GE(host.NowMicros(), 500000);
  EXPECT_FALSE(m.screen.graphics);
  int lit_first_cell = 0;
  int lit_elsewhere = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x)
      (y < 16 && x < 80 ? lit_first_cell : lit_elsewhere) += Pixel(x, y) != 0;
  EXPECT_GT(lit_first_cell, 0);
  EXPECT_EQ(lit_elsewhere, 0);
  // The beep comes before the wait, the text screen after it.
  const std::vector<std::string> events = testing::LoggedEvents(host, "");
  const auto tone = std::find(events.begin(), events.end(), "tone 800 0.5");
  const auto text = std::find(events.begin(), events.end(), "mode text");
  ASSERT_NE(tone, events.end());
  ASSERT_NE(text, events.end());
  EXPECT_LT(tone, text);
  EXPECT_EQ(host.log()[static_cast<size_t>(tone - events.begin())].ms, 0);
}

TEST_F(PcxTest, LoadsAFileReadInChunks) {
  char dir_template[] = "/tmp/zz-pcx-XXXXXX";
  ASSERT_NE(mkdtemp(dir_template), nullptr);
  const std::string path = std::string(dir_template) + "/PICTURE.PCX";
  // 480 rows of 536 pixels in stripes: far more pixel data than one chunk.
  std::vector<uint8_t> pixels(536 * 480);
  for (size_t k = 0; k < pixels.size(); ++k)
    pixels[k] = static_cast<uint8_t>((k / 536 + k % 536) % 16);
  const Bytes file = EncodePcx(536, 480, pixels, {});
  {
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  }
  LoadPcx(m, path, 0, 13);
  int wrong = 0;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      const int want =
          x < 104 ? 15 : static_cast<int>(pixels[static_cast<size_t>(y) * 536 + (x - 104)]);
      wrong += Pixel(x, y) != want;
    }
  }
  EXPECT_EQ(wrong, 0);
  ::unlink(path.c_str());
  ::rmdir(dir_template);
}

TEST_F(PcxTest, EncodedImagesDrawBackTheSamePixels) {
  // Widths that are not whole bytes get white padding bits, which draw as white.
  for (int width : {8, 13, 640}) {
    const int height = 7;
    std::vector<uint8_t> pixels(static_cast<size_t>(width * height));
    for (size_t k = 0; k < pixels.size(); ++k) pixels[k] = static_cast<uint8_t>((k * 7 / 3) % 16);
    const Bytes file = EncodePcx(width, height, pixels, {});
    EXPECT_EQ(file[66] | (file[67] << 8), (width + 7) / 8);
    m.screen.pixels.fill(15);
    Draw(file, 0, 0);
    int wrong = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < 640; ++x) {
        const int want = x < width ? pixels[static_cast<size_t>(y * width + x)] : 15;
        wrong += Pixel(x, y) != want;
      }
    EXPECT_EQ(wrong, 0) << width;
  }
}

}  // namespace
}  // namespace zz
