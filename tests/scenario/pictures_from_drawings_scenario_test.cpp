// Pictures made from the drawings a family has, with zigzaggo-tool picture-from-image, and
// played by the real game: chosen from the list, joined to the end with key A, and the inside
// of the subject coloured in without the paint leaving the dot path. A drawing with no closed
// part is refused with its message.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "desktop/png.h"
#include "files/container.h"
#include "files/pcx.h"
#include "platform/host/headless/headless_host.h"
#include "platform/machine.h"
#include "play/picture_file.h"
#include "scenario/dot_path.h"
#include "scenario/drawing_fixtures.h"
#include "scenario/play_run.h"
#include "ui/widgets.h"
#include "unit/files_scratch_dir.h"

namespace zz {
namespace {

namespace fs = std::filesystem;
using testing::At;
using testing::Canvas;
using testing::GameRun;
using testing::Pixels;

// Runs `zigzaggo-tool COMMAND`; the exit status, stdout in out.txt, stderr in err.txt.
int Tool(const std::string& command) {
  const std::string line =
      std::string(ZZ_BIN_DIR) + "/zigzaggo-tool " + command + " >out.txt 2>err.txt";
  const int raw = std::system(line.c_str());
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

std::vector<uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

std::vector<Dot> DotsOf(const fs::path& dot_file) {
  return ReadPictureDots(ReadBytes(dot_file));
}

// Inside the dot path, or on it as the joining lines are drawn.
bool OnSubject(const std::vector<Dot>& dots, int x, int y) {
  return testing::InsidePath(dots, x, y) || testing::DistanceToPath(dots, x, y) <= 2;
}

// The largest white region of the colouring screen that lies wholly inside the dot path (or,
// for a path simplified to cut across the subject's bumps, that is shut in by the lines): a
// part of the subject to colour in. Its first pixel is left in (px, py), its size returned.
int SubjectRegion(const fs::path& finished, const std::vector<Dot>& dots, bool within_path, int& px,
                  int& py) {
  HeadlessHost host;
  Machine m(host);
  SetGraphicsMode(m);
  DrawPanel(m, 0, 0, 99, 479);
  FillBox(m, 100, 0, 639, 479, 15);
  const std::vector<uint8_t> packed = ReadBytes(finished);
  MemoryInput in(packed);
  MemoryOutput pcx;
  if (DecompressContainer(in, pcx, 1 << 20) != kContainerOk) return 0;
  MemoryInput image(pcx.bytes);
  DrawPcx(m, image, 0, 13);
  DrawPanel(m, 100, 368, 540, 114);
  std::vector<int> seen(static_cast<size_t>(kScreenWidth * 368), 0);
  int best = 0;
  for (int y0 = 0; y0 < 368; ++y0) {
    for (int x0 = 104; x0 < kScreenWidth; ++x0) {
      if (seen[static_cast<size_t>(y0 * kScreenWidth + x0)] || ReadPixel(m, x0, y0) != 15) continue;
      std::vector<std::pair<int, int>> todo{{x0, y0}};
      seen[static_cast<size_t>(y0 * kScreenWidth + x0)] = 1;
      int size = 0;
      bool inside = true;
      while (!todo.empty()) {
        const auto [x, y] = todo.back();
        todo.pop_back();
        ++size;
        if (within_path ? !OnSubject(dots, x, y)
                        : x == 100 || y == 0 || x == kScreenWidth - 1 || y == 367)
          inside = false;
        const int next[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
        for (const auto& n : next) {
          if (n[0] < 100 || n[1] < 0 || n[0] >= kScreenWidth || n[1] >= 368) continue;
          int& s = seen[static_cast<size_t>(n[1] * kScreenWidth + n[0])];
          if (s || ReadPixel(m, n[0], n[1]) != 15) continue;
          s = 1;
          todo.emplace_back(n[0], n[1]);
        }
      }
      if (inside && size > best) best = size, px = x0, py = y0;
    }
  }
  return best;
}

// Plays the picture STEM of `dir` in the real game: joined with key A, then the subject's
// largest region coloured magenta. Every pixel the paint changes lies on the subject: inside
// the dot path, or with within_path false (the path cuts across the subject's bumps) in the
// region alone.
void PlayAndColourIn(const fs::path& dir, const std::string& stem, bool within_path = true) {
  const std::vector<Dot> dots = DotsOf(dir / (stem + ".DOT"));
  int fx = 0, fy = 0;
  const int region = SubjectRegion(dir / (stem + ".2"), dots, within_path, fx, fy);
  ASSERT_GE(region, 100) << "no part of the subject to colour in";

  GameRun run;
  for (const char* suffix : {".DOT", ".1", ".2"})
    fs::copy_file(dir / (stem + suffix), run.dir() / (stem + suffix));
  const testing::JoinedAndColoured shots = testing::JoinAndColourIn(run, fx, fy);

  const Pixels& before = run.shot(shots.finished);
  const Pixels& after = run.shot(shots.coloured);
  EXPECT_EQ(At(before, 140, 400), 1) << "the palette is up: the picture was joined";
  EXPECT_EQ(At(after, fx, fy), 5) << "the fill at " << fx << "," << fy;
  int painted = 0, off = 0;
  for (int y = 0; y < 368; ++y) {
    for (int x = 100; x < kScreenWidth; ++x) {
      if (At(after, x, y) == At(before, x, y)) continue;
      ++painted;
      if (!OnSubject(dots, x, y)) ++off;
    }
  }
  EXPECT_GE(painted, region) << "the region is coloured in";
  if (!within_path) {
    EXPECT_LE(painted, region + 2000) << "the paint stays in the region (the cursor aside)";
    return;
  }
  EXPECT_EQ(off, 0) << "pixels coloured outside the dot path";
}

// The finished image above the palette as the game draws it, one colour a pixel, 536 a row.
std::vector<int> FinishedPixels(const fs::path& finished) {
  const std::vector<uint8_t> packed = ReadBytes(finished);
  MemoryInput in(packed);
  MemoryOutput pcx;
  if (DecompressContainer(in, pcx, 1 << 20) != kContainerOk) return {};
  HeadlessHost host;
  Machine m(host);
  SetGraphicsMode(m);
  FillBox(m, 0, 0, kScreenWidth - 1, kScreenHeight - 1, 15);
  MemoryInput image(pcx.bytes);
  DrawPcx(m, image, 0, 13);
  std::vector<int> pixels;
  for (int y = 0; y < 368; ++y) {
    for (int x = 104; x < kScreenWidth; ++x) pixels.push_back(ReadPixel(m, x, y));
  }
  return pixels;
}

// The size of the smallest piece of black (8-connected) in the finished image.
size_t SmallestBlackPiece(const fs::path& finished) {
  const std::vector<int> pixels = FinishedPixels(finished);
  std::vector<uint8_t> seen(pixels.size(), 0);
  size_t smallest = pixels.size();
  for (size_t start = 0; start < pixels.size(); ++start) {
    if (seen[start] || pixels[start] != 0) continue;
    std::vector<size_t> piece{start};
    seen[start] = 1;
    for (size_t k = 0; k < piece.size(); ++k) {
      const int x = static_cast<int>(piece[k] % 536), y = static_cast<int>(piece[k] / 536);
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          if (x + dx < 0 || y + dy < 0 || x + dx >= 536 || y + dy >= 368) continue;
          const size_t n = static_cast<size_t>((y + dy) * 536 + x + dx);
          if (seen[n] || pixels[n] != 0) continue;
          seen[n] = 1;
          piece.push_back(n);
        }
      }
    }
    smallest = std::min(smallest, piece.size());
  }
  return smallest;
}

// How much of the finished image, above the palette, is black (all of it when it does not
// unpack).
double BlackShare(const fs::path& finished) {
  const std::vector<int> pixels = FinishedPixels(finished);
  if (pixels.empty()) return 1;
  const auto black = std::count(pixels.begin(), pixels.end(), 0);
  return static_cast<double>(black) / static_cast<double>(pixels.size());
}

struct Drawing {
  const char* what;
  const char* file;
  std::function<bool(const std::string&)> save;
  const char* options;  // more words for picture-from-image
  // Where the subject lies on the screen, when the drawing has more than one part: x1 y1 x2 y2.
  std::vector<int> subject = {};
  // How many dots it gets: without --dots at least 10, and at most 26 so that letters can be
  // chosen unless its outline needs more.
  size_t least_dots = 10;
  size_t most_dots = 26;
  // What the tool says on standard output besides its count, and whether it may warn.
  const char* says = "";
  bool may_warn = false;
  bool cut_across = false;  // simplified: the dots cut across the subject's bumps
};

bool SaveText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
  return true;
}

const Drawing kDrawings[] = {
    {"a line drawing on a transparent background", "house.png",
     [](const std::string& f) { return testing::SavePng(testing::HouseDrawing(), f); }, ""},
    {"the same as a JPEG", "house.jpg",
     [](const std::string& f) { return testing::SaveJpeg(testing::HouseDrawing(), f, 85); }, ""},
    {"the same as a GIF with a transparent colour", "house.gif",
     [](const std::string& f) { return testing::SaveGif(testing::HouseDrawing(), f); }, ""},
    {"the same as a BMP", "house.bmp",
     [](const std::string& f) { return testing::SaveBmp(testing::HouseDrawing(), f); }, ""},
    {"the same as a WebP with transparency", "house.webp",
     [](const std::string& f) { return testing::SaveWebp(testing::HouseDrawing(), f); }, ""},
    {"a shape with deep notches", "crown.png",
     [](const std::string& f) { return testing::SavePng(testing::CrownDrawing(), f); }, ""},
    {"an SVG", "cat.svg", [](const std::string& f) { return SaveText(f, testing::CatSvg()); }, ""},
    {"a photo of a drawing on grey paper, unevenly lit, grainy and turned", "fish.jpg",
     [](const std::string& f) { return testing::SaveJpeg(testing::FishPhoto(), f, 60); }, ""},
    {"flat-coloured clip art", "duck.png",
     [](const std::string& f) { return testing::SavePng(testing::DuckClipArt(), f); }, ""},
    // The scene, 800 x 500, is scaled by 0.63 and drawn from (120, 26) on the screen.
    {"a scene: its largest closed part, the barn",
     "farm.png",
     [](const std::string& f) { return testing::SavePng(testing::FarmScene(), f); },
     "",
     {246, 120, 410, 316}},
    {"a scene: the part round --subject, the sun and its rays",
     "farm.png",
     [](const std::string& f) { return testing::SavePng(testing::FarmScene(), f); },
     "--subject 660,100",
     {479, 32, 592, 146}},
    {"exactly the dots asked for",
     "crown.png",
     [](const std::string& f) { return testing::SavePng(testing::CrownDrawing(), f); },
     "--dots 40",
     {},
     40,
     40},
    {"an outline that needs 40 dots: numbers only, with no flags",
     "star.png",
     [](const std::string& f) { return testing::SavePng(testing::StarDrawing(20, 200, 160), f); },
     "",
     {},
     40,
     40,
     "MINE: more than 26 dots, so numbers only"},
    {"the same with --letters: simplified to 26 dots at most",
     "star.png",
     [](const std::string& f) { return testing::SavePng(testing::StarDrawing(20, 200, 160), f); },
     "--letters",
     {},
     10,
     26,
     "which cut across the outline by up to",
     false,
     true},
    {"dots so close that their labels are crowded",
     "ring.png",
     [](const std::string& f) { return testing::SavePng(testing::StarDrawing(30, 150, 110), f); },
     "",
     {},
     27,
     99,
     "",
     true},
    {"thin legs and a thin tail, finer than the dots", "sheep.png",
     [](const std::string& f) { return testing::SavePng(testing::SheepDrawing(), f); }, ""},
    // The face, drawn at the picture's size, lies at x 222 to 522, y 54 to 314 of the screen.
    {"an outline with a gap of 6 pixels, closed",
     "face.png",
     [](const std::string& f) { return testing::SavePng(testing::OpenFaceDrawing(6), f); },
     "",
     {222, 54, 522, 314}},
};

TEST(PicturesFromDrawings, EachDrawingBecomesAPictureTheGamePlays) {
  for (const Drawing& d : kDrawings) {
    SCOPED_TRACE(d.what);
    testing::ScratchDir dir;
    ASSERT_TRUE(d.save(d.file));
    if (Tool(std::string("picture-from-image ") + d.file + " MINE out " + d.options) != 0) {
      ADD_FAILURE() << testing::ReadTextFile("err.txt");
      continue;
    }
    const std::string said = testing::ReadTextFile("out.txt");
    EXPECT_NE(said.find(d.says), std::string::npos) << said;
    const std::string warned = testing::ReadTextFile("err.txt");
    if (d.may_warn) {
      size_t lines = 0, warnings = 0;
      for (size_t at = 0; (at = warned.find('\n', at)) != std::string::npos; ++at) ++lines;
      for (size_t at = 0; (at = warned.find(": warning: ", at)) != std::string::npos; ++at)
        ++warnings;
      EXPECT_EQ(lines, warnings) << "only warnings: " << warned;
    } else {
      EXPECT_EQ(warned, "");
      EXPECT_EQ(Tool("check-picture out/MINE"), 0) << testing::ReadTextFile("err.txt");
    }
    // Black lines on white: the paper, whatever its shade, stays white.
    EXPECT_LT(BlackShare("out/MINE.2"), 0.2);
    EXPECT_GE(SmallestBlackPiece("out/MINE.2"), 40u) << "specks in the finished image";
    const std::vector<Dot> dots = DotsOf("out/MINE.DOT");
    for (const Dot& dot : dots) {
      if (d.subject.empty()) break;
      EXPECT_TRUE(dot.x >= d.subject[0] - 4 && dot.y >= d.subject[1] - 4 &&
                  dot.x <= d.subject[2] + 4 && dot.y <= d.subject[3] + 4)
          << "a dot off the subject, at " << dot.x << "," << dot.y;
    }
    EXPECT_GE(dots.size(), d.least_dots);
    EXPECT_LE(dots.size(), d.most_dots);
    // Every dot has its label, beside it and on the picture.
    for (const Dot& dot : dots) {
      EXPECT_TRUE(dot.labelX >= 104 && dot.labelX <= 639 - 8 && dot.labelY >= 0 &&
                  dot.labelY <= 367 - 10)
          << "the label of the dot at " << dot.x << "," << dot.y;
      EXPECT_LE(std::abs(dot.labelX - dot.x) + std::abs(dot.labelY - dot.y), 2 * 60 + 24)
          << "the label of the dot at " << dot.x << "," << dot.y << " is far from it";
    }
    PlayAndColourIn(fs::path(dir.path()) / "out", "MINE", !d.cut_across);
  }
}

TEST(PicturesFromDrawings, TheDotsFollowTheOutlineIntoItsNotches) {
  testing::ScratchDir dir;
  ASSERT_TRUE(testing::SavePng(testing::CrownDrawing(), "crown.png"));
  ASSERT_EQ(Tool("picture-from-image crown.png CROWN ."), 0) << testing::ReadTextFile("err.txt");
  const std::vector<Dot> dots = DotsOf("CROWN.DOT");
  // The drawing, 640 x 480, is scaled by 0.7 to 448 x 336, from (148, 16) on the screen. The
  // bottoms of the three wide notches lie 150 to 170 rows of the drawing below the teeth's
  // shoulders: rows 178 to 199 of the screen. A dot goes down into each of them.
  const double wide_notches[][2] = {{130, 170}, {330, 370}, {470, 510}};
  for (const auto& n : wide_notches) {
    const int x1 = 148 + static_cast<int>(n[0] * 0.7), x2 = 148 + static_cast<int>(n[1] * 0.7);
    bool deep = false;
    for (const Dot& d : dots) deep = deep || (d.x >= x1 - 4 && d.x <= x2 + 4 && d.y >= 170);
    EXPECT_TRUE(deep) << "no dot at the bottom of the notch at x " << x1 << " to " << x2;
  }
  // Dot 1 at the top, the others clockwise: the path turns right.
  double area = 0;
  for (size_t i = 0; i < dots.size(); ++i) {
    const Dot& a = dots[i];
    const Dot& b = dots[(i + 1) % dots.size()];
    area += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
  }
  EXPECT_GT(area, 0) << "clockwise on the screen";
  for (const Dot& d : dots) EXPECT_GE(d.y, dots[0].y);

  // Too few dots to follow it: refused, naming the count that would do.
  EXPECT_EQ(Tool("picture-from-image crown.png CROWN few --dots 8"), 1);
  const std::string said = testing::ReadTextFile("err.txt");
  EXPECT_NE(said.find("zigzaggo-tool: crown.png: the outline needs "), std::string::npos) << said;
  const std::string use = " dots to be followed within 4 pixels: use --dots ";
  const size_t at = said.find(use);
  ASSERT_NE(at, std::string::npos) << said;
  EXPECT_FALSE(fs::exists("few"));
  // The count it names does.
  const std::string named = said.substr(at + use.size(), said.find('\n', at) - at - use.size());
  EXPECT_GT(std::stoi(named), 8);
  EXPECT_EQ(Tool("picture-from-image crown.png CROWN enough --dots " + named), 0)
      << testing::ReadTextFile("err.txt");
}

TEST(PicturesFromDrawings, APreviewShowsTheStartScreenWithItsDotsBesideTheFinishedImage) {
  testing::ScratchDir dir;
  ASSERT_TRUE(testing::SavePng(testing::HouseDrawing(), "house.png"));
  ASSERT_EQ(Tool("picture-from-image house.png HOUSE out --preview preview.png"), 0)
      << testing::ReadTextFile("err.txt");
  IndexedImage sheet;
  std::string error;
  std::array<uint32_t, 16> palette{};
  ASSERT_TRUE(ReadIndexedPng("preview.png", palette, sheet, error)) << error;
  // One picture: 540 + 8 + 540 wide under a 20-row caption, 16 round it.
  ASSERT_EQ(sheet.width, 16 + 1088 + 16);
  ASSERT_EQ(sheet.height, 16 + 20 + 368 + 16);
  auto at = [&](int x, int y) { return sheet.pixels[static_cast<size_t>(y * sheet.width + x)]; };
  const int left = 16, right = 16 + 548, top = 16 + 20;
  const std::vector<Dot> dots = DotsOf("out/HOUSE.DOT");
  ASSERT_FALSE(dots.empty());
  for (const Dot& d : dots) {
    EXPECT_EQ(at(left + d.x - 100, top + d.y), 12)
        << "the disc of the dot at " << d.x << "," << d.y;
    EXPECT_EQ(at(right + d.x - 100, top + d.y), 0) << "the line under " << d.x << "," << d.y;
  }
  EXPECT_EQ(at(left + 300, top + 20), 11) << "the sky of the start image";
  EXPECT_EQ(at(right + 300, top + 20), 15) << "the paper of the finished image";
}

// Where the tool says an outline is open: the place after `said` ("near (x, y)"), or false.
bool OpenPlace(const std::string& message, const std::string& said, int& x, int& y) {
  const size_t at = message.find(said);
  return at != std::string::npos &&
         std::sscanf(message.c_str() + at + said.size(), "(%d, %d)", &x, &y) == 2;
}

struct OpenDrawing {
  const char* what;
  const char* file;
  std::function<bool(const std::string&)> save;
  const char* options;
  const char* said;  // the message, up to the place where the outline is open
  int x;             // that place, in pixels of the drawing
  int y;
};

const OpenDrawing kOpenDrawings[] = {
    {"an outline with a gap of 30 pixels", "face.png",
     [](const std::string& f) { return testing::SavePng(testing::OpenFaceDrawing(30), f); }, "",
     "zigzaggo-tool: face.png: the outline is open near ", 402, 168},
    {"a scene whose largest outline is open", "scene.png",
     [](const std::string& f) { return testing::SavePng(testing::OpenFaceAndBall(), f); }, "",
     "zigzaggo-tool: scene.png: the outline is open near ", 250, 410},
    {"--subject inside the open outline of a scene", "scene.png",
     [](const std::string& f) { return testing::SavePng(testing::OpenFaceAndBall(), f); },
     "--subject 250,250",
     "zigzaggo-tool: scene.png: --subject 250,250 lies inside an outline that is open: the "
     "outline is open near ",
     250, 410},
};

TEST(PicturesFromDrawings, AnOutlineLeftOpenIsToldWhereItIsOpen) {
  for (const OpenDrawing& d : kOpenDrawings) {
    SCOPED_TRACE(d.what);
    testing::ScratchDir dir;
    ASSERT_TRUE(d.save(d.file));
    EXPECT_EQ(Tool(std::string("picture-from-image ") + d.file + " OPEN out --preview gap.png " +
                   d.options),
              1);
    const std::string message = testing::ReadTextFile("err.txt");
    int x = 0, y = 0;
    ASSERT_TRUE(OpenPlace(message, d.said, x, y)) << message;
    EXPECT_NEAR(x, d.x, 12) << message;
    EXPECT_NEAR(y, d.y, 12) << message;
    EXPECT_FALSE(fs::exists("out"));
    // The preview shows the lines with the gap's two ends ringed in red.
    IndexedImage preview;
    std::string error;
    std::array<uint32_t, 16> palette{};
    ASSERT_TRUE(ReadIndexedPng("gap.png", palette, preview, error)) << error;
    int red = 0;
    for (uint8_t p : preview.pixels) red += p == 4 ? 1 : 0;
    EXPECT_GE(red, 2 * 40) << "two rings round the ends";
  }
  // The other part of the scene is closed, and makes a picture.
  testing::ScratchDir dir;
  ASSERT_TRUE(testing::SavePng(testing::OpenFaceAndBall(), "scene.png"));
  EXPECT_EQ(Tool("picture-from-image scene.png BALL out --subject 620,300"), 0)
      << testing::ReadTextFile("err.txt");
}

TEST(PicturesFromDrawings, ADrawingWithNoClosedPartIsRefused) {
  testing::ScratchDir dir;
  ASSERT_TRUE(testing::SavePng(testing::Scribbles(), "scribbles.png"));
  EXPECT_EQ(Tool("picture-from-image scribbles.png OPEN out"), 1);
  EXPECT_EQ(testing::ReadTextFile("err.txt"),
            "zigzaggo-tool: scribbles.png has no closed part to colour in: every white part of "
            "it reaches the paper round it; close an outline\n");
  EXPECT_FALSE(fs::exists("out"));
  // A point of the scene on no part of it, and a file that is no drawing.
  ASSERT_TRUE(testing::SavePng(testing::FarmScene(), "farm.png"));
  EXPECT_EQ(Tool("picture-from-image farm.png FARM out --subject 100,100"), 1);
  EXPECT_EQ(testing::ReadTextFile("err.txt"),
            "zigzaggo-tool: farm.png: --subject 100,100 lies on no part of the drawing\n");
  testing::WriteTextFile("notes.png", "shopping: milk, bread\n");
  EXPECT_EQ(Tool("picture-from-image notes.png NOTES out"), 1);
  EXPECT_NE(testing::ReadTextFile("err.txt").find("zigzaggo-tool: cannot read notes.png: not a "
                                                  "drawing that can be read"),
            std::string::npos)
      << testing::ReadTextFile("err.txt");
  EXPECT_FALSE(fs::exists("out"));
}

}  // namespace
}  // namespace zz
