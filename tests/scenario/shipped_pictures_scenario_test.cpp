// Every picture the game ships, played as a child plays it: chosen from the list, joined to its
// end with key A, and one region inside the subject coloured in without the fill running out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "files/container.h"
#include "files/pcx.h"
#include "platform/host/headless/headless_host.h"
#include "platform/machine.h"
#include "play/picture_file.h"
#include "scenario/dot_path.h"
#include "scenario/play_run.h"
#include "ui/widgets.h"

namespace zz {
namespace {

namespace fs = std::filesystem;
using testing::At;
using testing::DistanceToPath;
using testing::GameRun;
using testing::InsidePath;
using testing::Pixels;

std::vector<uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

std::vector<std::string> ShippedStems() {
  std::vector<std::string> stems;
  for (const auto& entry : fs::directory_iterator(ZZ_GAME_DATA_DIR)) {
    if (entry.path().extension() == ".DOT") stems.push_back(entry.path().stem().string());
  }
  std::sort(stems.begin(), stems.end());
  return stems;
}

struct Reach {
  int x1 = kScreenWidth, y1 = kScreenHeight, x2 = -1, y2 = -1;  // the dots, 10 pixels wider
  bool Holds(int x, int y) const { return x >= x1 && x <= x2 && y >= y1 && y <= y2; }
};

Reach ReachOf(const std::vector<Dot>& dots) {
  Reach r;
  for (const Dot& d : dots) {
    r.x1 = std::min(r.x1, d.x - 10), r.x2 = std::max(r.x2, d.x + 10);
    r.y1 = std::min(r.y1, d.y - 10), r.y2 = std::max(r.y2, d.y + 10);
  }
  return r;
}

// The largest white region of the colouring screen that lies inside the dot path and within
// the dots' reach: a part of the subject to colour in. Its seed is left in (px, py).
bool SubjectPoint(const std::string& stem, const std::vector<Dot>& dots, int& px, int& py) {
  HeadlessHost host;
  Machine m(host);
  SetGraphicsMode(m);
  DrawPanel(m, 0, 0, 99, 479);
  FillBox(m, 100, 0, 639, 479, 15);
  const std::vector<uint8_t> packed = ReadBytes(fs::path(ZZ_GAME_DATA_DIR) / (stem + ".2"));
  MemoryInput in(packed);
  MemoryOutput pcx;
  if (DecompressContainer(in, pcx, 1 << 20) != kContainerOk) return false;
  MemoryInput image(pcx.bytes);
  DrawPcx(m, image, 0, 13);
  DrawPanel(m, 100, 368, 540, 114);
  const Reach reach = ReachOf(dots);
  const Screen composed = m.screen;
  int best = 0;
  for (int y = 0; y < 368; y += 2) {
    for (int x = 104; x < kScreenWidth; x += 2) {
      if (ReadPixel(m, x, y) != 15 || !InsidePath(dots, x, y)) continue;
      if (DistanceToPath(dots, x, y) < 8) continue;
      // Fill the region in a colour of its own and see where it went.
      const Screen before = m.screen;
      FloodFill(m, x, y, 4, 0);
      int size = 0;
      bool within = true;
      for (int yy = 0; yy < kScreenHeight; ++yy) {
        for (int xx = 0; xx < kScreenWidth; ++xx) {
          const size_t at = static_cast<size_t>(yy * kScreenWidth + xx);
          if (m.screen.pixels[at] == before.pixels[at]) continue;
          ++size;
          if (!reach.Holds(xx, yy)) within = false;
        }
      }
      if (within && size > best) best = size, px = x, py = y;
    }
  }
  m.screen = composed;
  return best > 0;
}

TEST(ShippedPictures, TheLibraryHasPicturesForEveryAge) {
  int letters = 0, middle = 0, long_ones = 0;
  for (const std::string& stem : ShippedStems()) {
    const size_t n =
        ReadPictureDots(ReadBytes(fs::path(ZZ_GAME_DATA_DIR) / (stem + ".DOT"))).size();
    if (n <= 26) ++letters;
    if (n >= 27 && n <= 60) ++middle;
    if (n >= 61 && n <= 99) ++long_ones;
  }
  EXPECT_GE(letters + middle + long_ones, 30);
  EXPECT_GE(letters, 10) << "pictures that can have letters";
  EXPECT_GE(middle, 12) << "pictures of 27 to 60 dots";
  EXPECT_GE(long_ones, 8) << "pictures of 61 to 99 dots";
}

TEST(ShippedPictures, EachJoinsItselfAndColoursInWithoutTheFillRunningOut) {
  for (const std::string& stem : ShippedStems()) {
    SCOPED_TRACE(stem);
    const std::vector<Dot> dots =
        ReadPictureDots(ReadBytes(fs::path(ZZ_GAME_DATA_DIR) / (stem + ".DOT")));
    int fx = 0, fy = 0;
    if (!SubjectPoint(stem, dots, fx, fy)) {
      ADD_FAILURE() << "no part of the subject to colour in";
      continue;
    }

    GameRun run;
    for (const char* suffix : {".DOT", ".1", ".2"}) {
      fs::copy_file(fs::path(ZZ_GAME_DATA_DIR) / (stem + suffix), run.dir() / (stem + suffix));
    }
    const testing::JoinedAndColoured shots = testing::JoinAndColourIn(run, fx, fy);

    const Pixels& before = run.shot(shots.finished);
    const Pixels& after = run.shot(shots.coloured);
    EXPECT_EQ(At(before, 140, 400), 1) << "the palette is up";
    EXPECT_EQ(At(after, fx, fy), 5) << "the fill at " << fx << "," << fy;
    // The fill stays on the subject: nothing changes outside the dots' reach.
    const Reach reach = ReachOf(dots);
    int outside = 0;
    for (int y = 0; y < 368; ++y) {
      for (int x = 100; x < kScreenWidth; ++x) {
        if (At(after, x, y) != At(before, x, y) && !reach.Holds(x, y)) ++outside;
      }
    }
    EXPECT_EQ(outside, 0) << "pixels coloured away from the subject";
  }
}

}  // namespace
}  // namespace zz
