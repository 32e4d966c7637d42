#include "platform/host/view.h"

#include <gtest/gtest.h>

namespace zz {
namespace {

TEST(GameView, FillsTheLargest4By3RectangleOfEveryWindow) {
  struct Case {
    int window_width, window_height;
    int x, y, width, height, whole_factor;
    bool smooth;
  };
  const Case cases[] = {
      {640, 480, 0, 0, 640, 480, 1, false},
      {1280, 960, 0, 0, 1280, 960, 2, false},
      {1366, 768, 171, 0, 1024, 768, 1, true},    // a laptop: letterboxed left and right
      {1920, 1080, 240, 0, 1440, 1080, 2, true},  // whole factor 2, then smooth to 1440
      {3840, 2160, 480, 0, 2880, 2160, 4, true},
      {800, 1000, 0, 200, 800, 600, 1, true},  // a tall window: bands above and below
      {1920, 1440, 0, 0, 1920, 1440, 3, false},
      {320, 240, 0, 0, 320, 240, 1, true},  // smaller than the surface: shrunk, not cut
      {500, 300, 50, 0, 400, 300, 1, true},
      {1, 1, 0, 0, 1, 1, 1, true},
  };
  for (const Case& c : cases) {
    const GameView v = FitGameView(c.window_width, c.window_height);
    EXPECT_EQ(v.x, c.x) << c.window_width << "x" << c.window_height;
    EXPECT_EQ(v.y, c.y) << c.window_width << "x" << c.window_height;
    EXPECT_EQ(v.width, c.width) << c.window_width << "x" << c.window_height;
    EXPECT_EQ(v.height, c.height) << c.window_width << "x" << c.window_height;
    EXPECT_EQ(v.whole_factor, c.whole_factor) << c.window_width << "x" << c.window_height;
    EXPECT_EQ(v.smooth, c.smooth) << c.window_width << "x" << c.window_height;
  }
}

TEST(GameView, PointerPositionsGoBackThroughTheSameRectangle) {
  const GameView v = FitGameView(1366, 768);  // 1024x768 at x 171
  struct Case {
    int output_x, output_y, x, y;
  };
  const Case cases[] = {
      {171, 0, 0, 0},               // the surface's top left corner
      {171 + 1023, 767, 639, 479},  // its bottom right corner
      {171 + 512, 384, 320, 240},   // the middle
      {171 + 80, 120, 50, 75},      // a tool button: 1.6 window pixels a surface pixel
      {171 + 79, 119, 49, 74},
      {170, 10, 0, 6},  // left of the picture: its left edge
      {0, 0, 0, 0},
      {1365, 767, 639, 479},   // right of it: the right edge
      {171 + 100, -5, 62, 0},  // above the window
  };
  for (const Case& c : cases) {
    int x = -1, y = -1;
    OutputToSurface(v, c.output_x, c.output_y, x, y);
    EXPECT_EQ(x, c.x) << c.output_x << "," << c.output_y;
    EXPECT_EQ(y, c.y) << c.output_x << "," << c.output_y;
  }
  // Every surface pixel is reached, and in order, across a window that shrinks it.
  const GameView small = FitGameView(320, 240);
  int x = 0, y = 0;
  OutputToSurface(small, 319, 239, x, y);
  EXPECT_EQ(x, 638);
  EXPECT_EQ(y, 478);
}

TEST(View, TheFirstWindowSitsComfortablyOnTheDesktop) {
  struct Case {
    const char* name;
    int usable_width;
    int usable_height;
    int requested;
    int width;
    int height;
    bool reduced;
  };
  const Case cases[] = {
      // 80 % of the desktop: 1536 x 840 holds 1120 x 840; a whole factor (640 x 480) is far
      // smaller, so the smooth size.
      {"a full-HD desktop", 1920, 1050, 0, 1120, 840, false},
      // 2048 x 1112 holds 1482 x 1112; 1280 x 960 comes near enough to keep sharp pixels.
      {"a larger desktop", 2560, 1390, 0, 1280, 960, false},
      {"a 4K desktop", 3840, 2100, 0, 1920, 1440, false},
      {"a small screen", 800, 600, 0, 640, 480, false},
      {"a tiny screen", 640, 480, 0, 512, 384, false},
      {"no desktop size", 0, 0, 0, 640, 480, false},
      {"a scale that fits", 1920, 1050, 2, 1280, 960, false},
      {"a scale too large", 1920, 1050, 5, 1280, 960, true},
      {"a scale too large for any", 600, 400, 2, 426, 320, true},
  };
  for (const Case& c : cases) {
    bool reduced = true;
    const WindowSize size = FirstWindowSize(c.usable_width, c.usable_height, c.requested, reduced);
    EXPECT_EQ(size.width, c.width) << c.name;
    EXPECT_EQ(size.height, c.height) << c.name;
    EXPECT_EQ(reduced, c.reduced) << c.name;
  }
}

}  // namespace
}  // namespace zz
