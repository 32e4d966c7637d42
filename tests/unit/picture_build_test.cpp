// The picture builder as a person making pictures uses it: the real zigzaggo-tool on a source,
// its files read back as the game reads them; the shipped pictures; and the test pictures that
// the scenario tests make for themselves.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "files/container.h"
#include "files/pcx.h"
#include "platform/bytes.h"
#include "platform/host/headless/headless_host.h"
#include "platform/machine.h"
#include "platform/screen.h"
#include "platform/text.h"
#include "scenario/picture_fixtures.h"
#include "unit/files_scratch_dir.h"

namespace zz {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

constexpr int kSentinel = 12;  // a colour no picture image holds

Bytes ReadBytes(const fs::path& path) {
  const std::string text = testing::ReadTextFile(path.string());
  return Bytes(text.begin(), text.end());
}

// Runs `zigzaggo-tool picture ARGS`; the exit status, stdout in out.txt, stderr in err.txt.
int Picture(const std::string& args) {
  const std::string command =
      std::string(ZZ_BIN_DIR) + "/zigzaggo-tool picture " + args + " >out.txt 2>err.txt";
  const int raw = std::system(command.c_str());
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// The dots of a picture file, each line "x,y,labelX,labelY" ended by CR LF; false when a line
// is not of that form.
bool ParseDotFile(const std::string& text, std::vector<Dot>& dots) {
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find("\r\n", at);
    if (end == std::string::npos) return false;
    Dot d;
    char tail = 0;
    if (std::sscanf(text.substr(at, end - at).c_str(), "%d,%d,%d,%d%c", &d.x, &d.y, &d.labelX,
                    &d.labelY, &tail) != 4)
      return false;
    dots.push_back(d);
    at = end + 2;
  }
  return true;
}

// The dot lines of a source: "dot X Y" or "dot X Y LABELX LABELY"; a label not given is -1.
std::vector<Dot> SourceDots(const std::string& source) {
  std::vector<Dot> dots;
  std::istringstream lines(source);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line.substr(0, line.find('#')));
    std::string what;
    Dot d{0, 0, -1, -1};
    if (words >> what && what == "dot" && words >> d.x >> d.y) {
      words >> d.labelX >> d.labelY;
      dots.push_back(d);
    }
  }
  return dots;
}

// A screen filled with the sentinel colour and the picture image drawn on it as the game draws
// it (top row 0, left byte 13); the image's size from its PCX header.
struct DrawnImage {
  int status = -1;
  int width = 0;
  int height = 0;
  std::unique_ptr<HeadlessHost> host = std::make_unique<HeadlessHost>();
  std::unique_ptr<Machine> m = std::make_unique<Machine>(*host);
};

DrawnImage Draw(const Bytes& container) {
  DrawnImage d;
  MemoryInput in(container);
  MemoryOutput pcx;
  d.status = DecompressContainer(in, pcx, 1 << 20);
  if (d.status != kContainerOk || pcx.bytes.size() < kPcxHeaderSize) return d;
  d.width = ReadSignedWord(pcx.bytes.data() + 8) - ReadSignedWord(pcx.bytes.data() + 4) + 1;
  d.height = ReadSignedWord(pcx.bytes.data() + 10) - ReadSignedWord(pcx.bytes.data() + 6) + 1;
  SetGraphicsMode(*d.m);
  FillBox(*d.m, 0, 0, kScreenWidth - 1, kScreenHeight - 1, kSentinel);
  MemoryInput image(pcx.bytes);
  DrawPcx(*d.m, image, 0, 13);
  return d;
}

// Counts of each colour inside the rectangle; pixels outside it that are not the sentinel are
// counted under 16.
std::array<int, 17> Colours(const Machine& m, int width, int height) {
  std::array<int, 17> counts{};
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      const int c = ReadPixel(m, x, y);
      const bool inside =
          x >= testing::kPictureLeft && x < testing::kPictureLeft + width && y < height;
      if (inside) ++counts[static_cast<size_t>(c)];
      if (!inside && c != kSentinel) ++counts[16];
    }
  }
  return counts;
}

// The labels that come too close to a disc or a joining line: on white, the joining lines and
// the discs as the player sees them once every dot is joined, then every pixel that a label
// covers (its digits, 8 x 10 each, and for 26 dots or fewer its 8 x 14 letter, five pixels
// further right from dot 10 on) must be white, and the label must lie in the picture area above
// the palette.
std::vector<int> CrowdedLabels(const std::vector<Dot>& dots) {
  HeadlessHost host;
  Machine m(host);
  SetGraphicsMode(m);
  FillBox(m, 0, 0, kScreenWidth - 1, kScreenHeight - 1, 15);
  for (size_t i = 1; i < dots.size(); ++i)
    DrawLine(m, dots[i - 1].x, dots[i - 1].y, dots[i].x, dots[i].y, 0);
  for (const Dot& d : dots) {
    DrawCircle(m, d.x, d.y, 3, 12);
    FloodFill(m, d.x, d.y, 12);
  }
  const bool letters = dots.size() <= 26;
  std::vector<int> crowded;
  for (size_t i = 0; i < dots.size(); ++i) {
    const int number = static_cast<int>(i + 1);
    struct Cover {
      int x, y, w, h;
    };
    std::vector<Cover> covers{{dots[i].labelX, dots[i].labelY, number >= 10 ? 16 : 8, 10}};
    if (letters) covers.push_back({dots[i].labelX + (number >= 10 ? 5 : 0), dots[i].labelY, 8, 14});
    bool clear = true;
    for (const Cover& c : covers) {
      clear = clear && c.x >= testing::kPictureLeft && c.x + c.w <= kScreenWidth && c.y >= 0 &&
              c.y + c.h <= testing::kPictureHeight;
      for (int y = c.y; clear && y < c.y + c.h; ++y) {
        for (int x = c.x; x < c.x + c.w; ++x) clear = clear && ReadPixel(m, x, y) == 15;
      }
    }
    if (!clear) crowded.push_back(number);
  }
  return crowded;
}

TEST(PictureBuild, ShippedPicturesBuildCleanAsTheDataDirectoryHoldsThem) {
  const fs::path sources =
      fs::path(ZZ_TEST_DATA_DIR).parent_path().parent_path() / "assets" / "pictures";
  std::vector<fs::path> pictures;
  for (const auto& entry : fs::directory_iterator(sources)) {
    if (entry.path().extension() == ".txt") pictures.push_back(entry.path());
  }
  ASSERT_GE(pictures.size(), 3u);
  testing::ScratchDir dir;
  for (const fs::path& source : pictures) {
    SCOPED_TRACE(source.filename().string());
    const std::string stem = AsciiUpper(source.stem().string());
    fs::remove_all("out");
    ASSERT_EQ(Picture(source.string() + " out"), 0) << testing::ReadTextFile("err.txt");
    EXPECT_EQ(testing::ReadTextFile("err.txt"), "") << "no warning for a shipped picture";
    EXPECT_EQ(testing::EntriesOf("out"),
              (std::vector<std::string>{stem + ".1", stem + ".2", stem + ".DOT"}));
    // The build made the data directory's copies in a run of its own: the same bytes.
    for (const char* suffix : {".DOT", ".1", ".2"}) {
      EXPECT_EQ(ReadBytes(fs::path("out") / (stem + suffix)),
                ReadBytes(fs::path(ZZ_GAME_DATA_DIR) / (stem + suffix)))
          << stem << suffix;
    }

    std::vector<Dot> dots;
    ASSERT_TRUE(ParseDotFile(testing::ReadTextFile("out/" + stem + ".DOT"), dots));
    const std::vector<Dot> written = SourceDots(testing::ReadTextFile(source.string()));
    ASSERT_EQ(dots.size(), written.size());
    EXPECT_GE(dots.size(), 1u);
    EXPECT_LE(dots.size(), 99u) << "the dot table holds 99 dots";
    for (size_t i = 0; i < dots.size(); ++i) {
      EXPECT_EQ(dots[i].x, written[i].x) << "dot " << i + 1;
      EXPECT_EQ(dots[i].y, written[i].y) << "dot " << i + 1;
      if (written[i].labelX >= 0) {
        EXPECT_EQ(dots[i].labelX, written[i].labelX) << "dot " << i + 1;
        EXPECT_EQ(dots[i].labelY, written[i].labelY) << "dot " << i + 1;
      }
    }
    EXPECT_EQ(CrowdedLabels(dots), std::vector<int>{});

    // The start image: light colours only, never black or the dots' light red.
    const DrawnImage start = Draw(ReadBytes("out/" + stem + ".1"));
    ASSERT_EQ(start.status, kContainerOk);
    EXPECT_EQ(start.width, 536);
    EXPECT_GE(start.height, 368);
    const std::array<int, 17> start_colours = Colours(*start.m, start.width, start.height);
    EXPECT_EQ(start_colours[16], 0) << "drawn outside (104, 0) to (639, height - 1)";
    EXPECT_EQ(start_colours[0], 0) << "black in the start image";
    EXPECT_EQ(start_colours[kSentinel], 0) << "light red in the start image";

    // The finished image: black lines on white, covering every dot.
    const DrawnImage finished = Draw(ReadBytes("out/" + stem + ".2"));
    ASSERT_EQ(finished.status, kContainerOk);
    EXPECT_EQ(finished.width, 536);
    ASSERT_GE(finished.height, 368);
    const std::array<int, 17> colours = Colours(*finished.m, finished.width, finished.height);
    EXPECT_EQ(colours[16], 0) << "drawn outside (104, 0) to (639, height - 1)";
    EXPECT_GT(colours[0], 1000);
    EXPECT_GT(colours[15], 536 * 368 / 2);
    EXPECT_EQ(colours[0] + colours[15], finished.width * finished.height)
        << "the finished image holds a colour other than black and white";
  }
}

TEST(PictureBuild, RefusedSourcesNameTheLineAndWriteNothing) {
  const std::string dot = "dot 200 200\n";
  const std::string finished = "finished\nline 110 10 200 10\n";
  std::string hundred;
  for (int k = 0; k < 100; ++k) hundred += "dot " + std::to_string(110 + 4 * k) + " 100\n";
  struct Case {
    const char* what;
    std::string source;
    std::string said;
  };
  const Case cases[] = {
      {"unknown statement", dot + finished + "square 200 200 10\n", ": line 4: "},
      {"not a number", "dot 200 2x0\n" + finished, ": line 1: "},
      {"disc left of the picture", "dot 106 200\n" + finished, ": line 1: "},
      {"disc on the palette", "dot 300 365\n" + finished, ": line 1: "},
      {"dot without its y", "dot 300\n" + finished, ": line 1: "},
      {"label off the picture", "dot 200 200 636 10\n" + finished, ": line 1: "},
      {"100 dots", hundred + finished, ": line 100: "},
      {"light red in the start image", dot + "start\ncolour 12\n" + finished, ": line 3: "},
      {"grey in the finished drawing", dot + "finished\ncolour 7\n", ": line 3: "},
      {"shape outside a section", dot + "line 110 10 200 10\n" + finished, ": line 2: "},
      {"point off the image", dot + "finished\nline 103 10 200 10\n", ": line 3: "},
      {"point below a 368-row image", dot + "finished\nline 110 368 200 10\n", ": line 3: "},
      {"polygon of two points", dot + "finished\npolygon 110 10 200 10\n", ": line 3: "},
      {"zero radius", dot + "finished\ncircle 300 100 0\n", ": line 3: "},
      {"pen too wide", dot + "finished\npen 5\n", ": line 3: "},
      {"image too tall", dot + "finished 481\n", ": line 2: "},
      {"second finished section", dot + finished + "finished\n", ": line 4: "},
      {"name too long", "name LONGNAME9\n" + dot + finished, ": line 1: "},
      {"no dots", finished, ": the source has no dot"},
      {"no finished drawing", dot + "start\nfill-rect 110 10 200 20\n", ": the source has no "},
  };
  testing::ScratchDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all("out");
    testing::WriteTextFile("pic.txt", c.source);
    EXPECT_EQ(Picture("pic.txt out"), 1);
    const std::string said = testing::ReadTextFile("err.txt");
    EXPECT_NE(said.find("pic.txt" + c.said), std::string::npos) << said;
    EXPECT_FALSE(fs::exists("out/PIC.DOT") || fs::exists("out/PIC.1") || fs::exists("out/PIC.2"));
  }
}

TEST(PictureBuild, LabelsLeftOpenArePlacedClearAndCrowdedOnesWarnedAbout) {
  testing::ScratchDir dir;
  // A tight zigzag of dots 14 pixels apart: every label has to find its own corner.
  std::string source = "name zig\n";
  for (int k = 0; k < 12; ++k)
    source +=
        "dot " + std::to_string(300 + 14 * k) + " " + std::to_string(k % 2 == 0 ? 150 : 164) + "\n";
  source += "finished\nrect 200 100 500 250\n";
  testing::WriteTextFile("zig.txt", source);
  ASSERT_EQ(Picture("zig.txt out"), 0) << testing::ReadTextFile("err.txt");
  EXPECT_EQ(testing::ReadTextFile("err.txt"), "");
  std::vector<Dot> dots;
  ASSERT_TRUE(ParseDotFile(testing::ReadTextFile("out/ZIG.DOT"), dots));
  ASSERT_EQ(dots.size(), 12u);
  EXPECT_EQ(CrowdedLabels(dots), std::vector<int>{});

  // A label given on its own dot, and a joining line that grazes a third dot, build with
  // warnings that name their lines.
  testing::WriteTextFile("near.txt",
                         "dot 200 200 198 196\n"
                         "dot 300 200\n"
                         "dot 400 204\n"
                         "dot 500 200\n"
                         "dot 298 205\n" +
                             std::string("finished\nrect 150 150 550 250\n"));
  ASSERT_EQ(Picture("near.txt out"), 0) << testing::ReadTextFile("err.txt");
  const std::string said = testing::ReadTextFile("err.txt");
  EXPECT_NE(
      said.find(
          "near.txt: line 1: warning: the label of dot 1 as a number touches the disc of dot 1"),
      std::string::npos)
      << said;
  EXPECT_NE(said.find("line 3: warning: the line from dot 4 to dot 5 passes close to dot 3"),
            std::string::npos)
      << said;
  EXPECT_TRUE(fs::exists("out/NEAR.DOT"));
}

TEST(PictureBuild, HelpDescribesTheSource) {
  testing::ScratchDir dir;
  EXPECT_EQ(Picture("--help"), 0);
  const std::string help = testing::ReadTextFile("out.txt");
  for (const char* word : {"dot X Y", "start", "finished", "fill-polygon", "chord"})
    EXPECT_NE(help.find(word), std::string::npos) << word;
}

TEST(PictureFixtures, WriteAPictureFamilyAsTheGameFindsIt) {
  testing::ScratchDir dir;
  for (int n : {1, 26, 27, 99}) {
    SCOPED_TRACE(n);
    const std::vector<Dot> grid = testing::GridDots(n);
    ASSERT_EQ(grid.size(), static_cast<size_t>(n));
    for (size_t i = 0; i < grid.size(); ++i) {
      EXPECT_GE(grid[i].x, 110);
      EXPECT_LE(grid[i].y, 360);
      for (size_t j = 0; j < i; ++j) {
        const int dx = grid[i].x - grid[j].x;
        const int dy = grid[i].y - grid[j].y;
        EXPECT_GE(dx * dx + dy * dy, 100) << "dots " << j + 1 << " and " << i + 1;
      }
    }
    EXPECT_EQ(CrowdedLabels(grid), std::vector<int>{});
  }

  const std::vector<Dot> dots = testing::GridDots(27);
  testing::WritePicture("pics", "GRID", dots, testing::PlainImage(14), testing::BoxedImage());
  testing::WritePicture("pics", "BARE", dots, std::nullopt, testing::BoxedImage());
  testing::WritePictureFile("pics", "BROKEN.DOT", "110,20,\r\n");
  EXPECT_EQ(testing::EntriesOf("pics"),
            (std::vector<std::string>{"BARE.2", "BARE.DOT", "BROKEN.DOT", "GRID.1", "GRID.2",
                                      "GRID.DOT"}));
  EXPECT_EQ(testing::ReadTextFile("pics/BROKEN.DOT"), "110,20,\r\n");
  std::vector<Dot> read;
  ASSERT_TRUE(ParseDotFile(testing::ReadTextFile("pics/GRID.DOT"), read));
  ASSERT_EQ(read.size(), dots.size());
  for (size_t i = 0; i < read.size(); ++i) {
    EXPECT_EQ(read[i].x, dots[i].x);
    EXPECT_EQ(read[i].y, dots[i].y);
    EXPECT_EQ(read[i].labelX, dots[i].labelX);
    EXPECT_EQ(read[i].labelY, dots[i].labelY);
  }

  const DrawnImage start = Draw(ReadBytes("pics/GRID.1"));
  ASSERT_EQ(start.status, kContainerOk);
  const std::array<int, 17> start_colours = Colours(*start.m, 536, 368);
  EXPECT_EQ(start_colours[14], 536 * 368);
  EXPECT_EQ(start_colours[16], 0);

  // The box outline stops a fill from its inside.
  const DrawnImage finished = Draw(ReadBytes("pics/GRID.2"));
  ASSERT_EQ(finished.status, kContainerOk);
  EXPECT_EQ(Colours(*finished.m, 536, 368)[16], 0);
  Machine& m = *finished.m;
  EXPECT_EQ(ReadPixel(m, testing::kBoxLeft, testing::kBoxTop), 0);
  EXPECT_EQ(ReadPixel(m, testing::kBoxRight, testing::kBoxBottom), 0);
  FloodFill(m, testing::kBoxLeft + 10, testing::kBoxTop + 10, 4, 0);
  EXPECT_EQ(ReadPixel(m, testing::kBoxRight - 1, testing::kBoxBottom - 1), 4);
  EXPECT_EQ(ReadPixel(m, testing::kBoxRight + 1, testing::kBoxBottom + 1), 15);
}

}  // namespace
}  // namespace zz
