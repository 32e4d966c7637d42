#include "play/wipes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/game.h"
#include "platform/host/headless/headless_host.h"
#include "platform/mouse.h"
#include "platform/screen.h"
#include "ui/sprites.h"

namespace zz {
namespace {

constexpr int kPrefill = 3;  // the area's colour before a pattern runs: neither c nor white

// The line delays of each pattern: how many, and the count given to each.
struct Delays {
  int count;
  int n;
};
constexpr std::array<Delays, kWipePatterns + 1> kDelays{{
    {0, 0},  // no pattern 0
    {480, 1},
    {480, 1},
    {540, 1},
    {540, 1},
    {480, 5},
    {480, 5},
    {181, 100},  // 42 steps of four sub-steps, then 13 closing stripes
    {241, 1},
    {241, 1},
    {0, 0},
    {0, 0},
    {0, 0},
    {512, 1},  // 241 row pairs, 271 column pairs
    {96, 10},
}};

// The patterns without delays take the time their pixels took to draw at the game's reference
// rate: every pixel that each line passes over, painted or not.
constexpr double kPixelsPerSecond = 500000.0;
constexpr double kRetraceMicros = 1e6 / 60.0;

// Length of one LineDelay(n): 25 x (n + 1) scan lines of the VGA's 60 Hz frame of 481 lines,
// written here from the machine's numbers rather than taken from the code, so that a wrong
// line time in the code fails the test: LineDelay(1) is 50 lines, 1732.5 microseconds.
constexpr double kScanLineMicros = 1e6 / (60.0 * 481.0);
double DelayMicros(int n) {
  return 25.0 * (n + 1) * kScanLineMicros;
}

// Pixels drawn by the lines of patterns 10 (2036 lines), 11 (1018 and 2033 lines) and 12 (five
// passes of 480 rows, 540 to 536 pixels long).
int64_t DrawnPixels(int k) {
  switch (k) {
    case 10:
      return 520199;
    case 11:
      return 260100 + 518909;
    case 12:
      return 480 * (540 + 539 + 538 + 537 + 536);
    default:
      return 0;
  }
}

double PatternMicros(int k) {
  return kDelays[static_cast<size_t>(k)].count * DelayMicros(kDelays[static_cast<size_t>(k)].n) +
         static_cast<double>(DrawnPixels(k)) * 1e6 / kPixelsPerSecond;
}

struct WipeFixture : ::testing::Test {
  WipeFixture() {
    host.Attach(m);
    SetGraphicsMode(m);
    FillSpriteBank(g.sprites);
    g.random.engine.seed(2024);
    PaintPanel();
    FillBox(m, 100, 0, 639, 479, kPrefill);
  }

  // A pattern on the tool panel that no wipe colour matches throughout.
  static int PanelColour(int x, int y) { return (x * 7 + y * 3) % 16; }
  void PaintPanel() {
    for (int y = 0; y < kScreenHeight; ++y)
      for (int x = 0; x < 100; ++x) PutPixel(m, x, y, PanelColour(x, y));
  }
  int PanelChanged() const {
    int n = 0;
    for (int y = 0; y < kScreenHeight; ++y)
      for (int x = 0; x < 100; ++x) n += ReadPixel(m, x, y) != PanelColour(x, y);
    return n;
  }
  // Pixels of the rectangle that are not `colour`.
  int NotColour(int colour, int x1, int y1, int x2, int y2) const {
    int n = 0;
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x) n += ReadPixel(m, x, y) != colour;
    return n;
  }
  // The pattern PlayWipe ran: the flag it set, or, when it cleared them all, the one that was
  // still clear before.
  int PatternRun(const std::array<int, 14>& before) const {
    int set = 0;
    for (size_t i = 0; i < before.size(); ++i) {
      if (g.wipeUsed[i] != 0 && before[i] == 0) set = static_cast<int>(i) + 1;
    }
    if (set != 0) return set;
    for (size_t i = 0; i < before.size(); ++i)
      if (before[i] == 0) return static_cast<int>(i) + 1;
    return 0;
  }

  HeadlessHost host;
  Machine m{host};
  Game g{m};
};

TEST_F(WipeFixture, EveryPatternPaintsTheAreaInItsColourAtItsPace) {
  ASSERT_NEAR(DelayMicros(1), 1732.5, 0.1);
  // Ten waits of LineDelay(96), as the last pattern makes: 24,250 lines, 840.3 ms.
  ASSERT_NEAR(10 * DelayMicros(96), 840263.3, 1.0);
  for (int c : {0, 9, 14}) {
    for (int k = 1; k <= kWipePatterns; ++k) {
      FillBox(m, 100, 0, 639, 479, kPrefill);
      const int64_t start = host.NowMicros();
      RunWipePattern(m, g.sprites, k, c);
      const double expected = PatternMicros(k);
      EXPECT_NEAR(static_cast<double>(host.NowMicros() - start), expected,
                  0.5 * kDelays[static_cast<size_t>(k)].count + 1)
          << "pattern " << k;
      // The walking figure's stripes and the two-pass sweep start one pixel right of the
      // area's edge: its first column keeps what was there.
      const bool firstColumnKept = k == 7 || k == 11;
      const int left = firstColumnKept ? 101 : 100;
      if (k == 11) {
        // The second sweep stops short of its last line, to (101, 1): a sliver along it keeps
        // what was there.
        EXPECT_GT(NotColour(c, left, 0, 639, 479), 0);
        DrawLine(m, 370, 240, 101, 1, c);
      }
      EXPECT_EQ(NotColour(c, left, 0, 639, 479), 0) << "pattern " << k << " colour " << c;
      if (firstColumnKept) {
        EXPECT_EQ(NotColour(kPrefill, 100, 0, 100, 479), 0) << "pattern " << k;
      }
      EXPECT_EQ(PanelChanged(), 0) << "pattern " << k;
    }
  }
}

TEST_F(WipeFixture, FourteenWipesShowEveryPatternOnceThenStartAgain) {
  for (int cycle = 0; cycle < 2; ++cycle) {
    std::set<int> shown;
    for (int call = 1; call <= kWipePatterns; ++call) {
      const auto before = g.wipeUsed;
      const int64_t start = host.NowMicros();
      const int counter = m.mouse.counter;
      PlayWipe(g);
      const int k = PatternRun(before);
      ASSERT_GE(k, 1);
      EXPECT_TRUE(shown.insert(k).second) << "pattern " << k << " twice";
      EXPECT_NEAR(static_cast<double>(host.NowMicros() - start), PatternMicros(k),
                  0.5 * kDelays[static_cast<size_t>(k)].count + 1)
          << "pattern " << k;
      EXPECT_EQ(NotColour(15, 100, 0, 639, 479), 0) << "pattern " << k;
      EXPECT_EQ(PanelChanged(), 0) << "pattern " << k;
      EXPECT_EQ(m.mouse.counter, counter);
      int used = 0;
      for (int flag : g.wipeUsed) used += flag != 0;
      // The call that uses the last pattern clears all the flags.
      EXPECT_EQ(used, call % kWipePatterns) << "call " << call;
      for (int flag : g.wipeUsed) EXPECT_TRUE(flag == 0 || flag == -1);
    }
    EXPECT_EQ(shown.size(), 14u);
  }
}

TEST_F(WipeFixture, TheWipeColourIsAnyButWhiteAndShowsWhileTheWipeRuns) {
  // Mid-wipe, the area shows the wipe colour as the colour most of its non-white pixels have
  // (the figure of pattern 7 is smaller than its first stripe).
  std::map<int, int> colours;
  for (int call = 0; call < 140; ++call) {
    const int64_t start = host.NowMicros();
    const int counter = m.mouse.counter;
    int seen = -2;  // not looked at
    host.ScheduleAction(start + 1, [&] {
      EXPECT_EQ(m.mouse.counter, counter);  // the caller hides the pointer, not the wipe
      std::array<int, 16> count{};
      for (int y = 0; y <= 479; ++y)
        for (int x = 100; x <= 639; ++x) ++count[static_cast<size_t>(ReadPixel(m, x, y))];
      seen = -1;
      for (int i = 0; i < 15; ++i)
        if (count[static_cast<size_t>(i)] > 0 &&
            (seen < 0 || count[static_cast<size_t>(i)] > count[static_cast<size_t>(seen)]))
          seen = i;
    });
    PlayWipe(g);
    ASSERT_GE(seen, 0) << "the area was white in the middle of wipe " << call;
    ++colours[seen];
  }
  EXPECT_EQ(colours.size(), 15u);  // every colour 0 to 14, black among them
  EXPECT_GT(colours[0], 0);
}

TEST_F(WipeFixture, RowsColumnsAndFramesAppearInTheirOrder) {
  // For each pattern, pixels that its d-th line delay shows drawn for the first time.
  struct Probe {
    int delay;
    int x, y;
  };
  struct Case {
    int k;
    std::vector<Probe> probes;
  };
  std::vector<Case> cases;
  const auto add = [&](int k, const std::function<void(std::vector<Probe>&)>& fill) {
    cases.push_back({k, {}});
    fill(cases.back().probes);
  };
  add(1, [](auto& p) {
    for (int y = 0; y <= 479; ++y) p.push_back({y, 100, y});
  });
  add(2, [](auto& p) {
    for (int y = 0; y <= 479; ++y) p.push_back({479 - y, 639, y});
  });
  add(3, [](auto& p) {
    for (int x = 100; x <= 639; ++x) p.push_back({x - 100, x, 479});
  });
  add(4, [](auto& p) {
    for (int x = 100; x <= 639; ++x) p.push_back({639 - x, x, 0});
  });
  // Every sixth row, six times from the top; then alternately from the bottom and the top.
  add(5, [](auto& p) {
    for (int r = 0; r < 6; ++r)
      for (int y = r; y <= 479; y += 6) p.push_back({static_cast<int>(p.size()), 370, y});
  });
  add(6, [](auto& p) {
    const int residues[6] = {5, 0, 3, 2, 1, 4};
    for (int i = 0; i < 6; ++i)
      for (int n = 0; n < 80; ++n) {
        const int y = i % 2 == 0 ? 474 - 6 * n + residues[i] : 6 * n + residues[i];
        p.push_back({static_cast<int>(p.size()), 370, y});
      }
  });
  // Outline i by its top left corner (the two innermost outlines overlap).
  add(8, [](auto& p) {
    for (int i = 0; i < 240; ++i) p.push_back({i, 100 + i, i});
  });
  add(9, [](auto& p) {
    for (int i = 0; i < 240; ++i) p.push_back({240 - i, 100 + i, i});
  });

  const int c = 12;
  for (const Case& cs : cases) {
    FillBox(m, 100, 0, 639, 479, kPrefill);
    const double d = DelayMicros(kDelays[static_cast<size_t>(cs.k)].n);
    const int64_t start = host.NowMicros();
    std::vector<int> first(cs.probes.size(), -1);
    for (int delay = 0; delay < kDelays[static_cast<size_t>(cs.k)].count; ++delay) {
      host.ScheduleAction(start + static_cast<int64_t>((delay + 0.5) * d), [&, delay] {
        for (size_t i = 0; i < cs.probes.size(); ++i)
          if (first[i] < 0 && ReadPixel(m, cs.probes[i].x, cs.probes[i].y) == c) first[i] = delay;
      });
    }
    RunWipePattern(m, g.sprites, cs.k, c);
    int wrong = 0;
    for (size_t i = 0; i < cs.probes.size(); ++i) {
      if (first[i] != cs.probes[i].delay && ++wrong <= 3) {
        ADD_FAILURE() << "pattern " << cs.k << ": (" << cs.probes[i].x << "," << cs.probes[i].y
                      << ") appeared at delay " << first[i] << ", not " << cs.probes[i].delay;
      }
    }
  }
}

TEST_F(WipeFixture, TheSweepsAndDashedRowsGrowFrameByFrameAtTheDrawingPace) {
  // For each pattern, pixels each first painted by one line, with the pixels drawn up to and
  // including that line: at every retrace the screen shows what the reference rate has drawn.
  struct Probe {
    int64_t pixels;
    int x, y;
  };
  const auto line_pixels = [](int x, int y) {
    return static_cast<int64_t>(std::max(std::abs(x - 370), std::abs(y - 240)) + 1);
  };
  // The sweep's end points, in the order drawn; each is painted first by its own line. The
  // two-pass sweep's first pass runs along a row below the screen, painting the bottom row
  // from further up: its bottom row is not looked at.
  const auto sweep = [&](std::vector<Probe>& p, int64_t& total, int x, int stride, int right,
                         int bottom, int left, int stop_y, int last_row,
                         const std::set<int>& skip) {
    int y = 0, dir = 1;
    for (;;) {
      total += line_pixels(x, y);
      if (y <= last_row && skip.count(y * 640 + x) == 0) p.push_back({total, x, y});
      if (dir == 1) {
        x += stride;
        if (x >= right) dir = 2;
      } else if (dir == 2) {
        y += stride;
        if (y >= bottom) dir = 3;
      } else if (dir == 3) {
        x -= stride;
        if (x <= left) dir = 4;
      } else {
        y -= stride;
        if (y <= stop_y) break;
      }
    }
  };
  std::map<int, std::vector<Probe>> cases;
  int64_t total = 0;
  sweep(cases[10], total, 100, 1, 639, 479, 100, 0, 479, {});
  EXPECT_EQ(total, DrawnPixels(10));
  total = 0;
  sweep(cases[11], total, 101, 2, 639, 480, 101, 0, 478, {});
  std::set<int> first_pass;
  for (const Probe& p : cases[11]) first_pass.insert(p.y * 640 + p.x);
  sweep(cases[11], total, 101, 1, 639, 479, 101, 1, 478, first_pass);
  EXPECT_EQ(total, DrawnPixels(11));
  // Dashes of four pixels: pass 1 paints x 100 first, each later pass j the pixel 102 + j.
  total = 0;
  for (int j = 1; j <= 5; ++j)
    for (int y = 0; y <= 479; ++y) {
      total += 541 - j;
      cases[12].push_back({total, j == 1 ? 100 : 102 + j, y});
    }
  EXPECT_EQ(total, DrawnPixels(12));

  const int c = 6;
  for (const auto& item : cases) {
    // Named copies, which the checks below capture (structured bindings are not captured by
    // every compiler the project builds with).
    const int k = item.first;
    const auto& probes = item.second;
    FillBox(m, 100, 0, 639, 479, kPrefill);
    const int64_t start = host.NowMicros();
    const double frames = PatternMicros(k) / kRetraceMicros;
    std::vector<std::string> faults;
    int looks = 0;
    for (int f = 0; f < static_cast<int>(frames); ++f) {
      const double t = (f + 0.5) * kRetraceMicros;
      host.ScheduleAction(start + static_cast<int64_t>(t), [&, t, f] {
        ++looks;
        // The sweeps' lines start at (370, 240); the first ones rise to the top edge.
        if (f == 0 && k != 12 && (ReadPixel(m, 370, 240) != c || ReadPixel(m, 370, 241) == c)) {
          faults.push_back("pattern " + std::to_string(k) +
                           ": the lines do not start at (370, 240)");
        }
        // Drawn by now: the lines whose time has passed. Not yet: those beyond the next retrace.
        const double drawn = t * kPixelsPerSecond / 1e6;
        const double ahead = (t + 2 * kRetraceMicros) * kPixelsPerSecond / 1e6;
        for (const Probe& p : probes) {
          const bool painted = ReadPixel(m, p.x, p.y) == c;
          const double at = static_cast<double>(p.pixels);
          if ((at <= drawn && !painted) || (at > ahead && painted)) {
            if (faults.size() < 3) {
              faults.push_back("pattern " + std::to_string(k) + " at " + std::to_string(t) +
                               " us: (" + std::to_string(p.x) + "," + std::to_string(p.y) +
                               (painted ? ") already painted" : ") not painted"));
            }
          }
        }
      });
    }
    RunWipePattern(m, g.sprites, k, c);
    EXPECT_EQ(looks, static_cast<int>(frames)) << "pattern " << k;
    EXPECT_GE(frames, k == 10 ? 60.0 : 90.0) << "pattern " << k;
    EXPECT_EQ(faults, std::vector<std::string>{});
  }
}

TEST_F(WipeFixture, TheChequerBoardFillsEveryOtherSquareFirst) {
  const int c = 5;
  // After the first pass, halfway through its last delay: every other square.
  const int64_t start = host.NowMicros();
  int wrong = -1;
  host.ScheduleAction(start + static_cast<int64_t>(47.5 * DelayMicros(10)), [&] {
    wrong = 0;
    for (int y = 0; y <= 479; ++y)
      for (int x = 100; x <= 639; ++x) {
        const bool first = ((x - 100) / 10 + y / 10) % 2 == 0;
        wrong += ReadPixel(m, x, y) != (first ? c : kPrefill);
      }
  });
  RunWipePattern(m, g.sprites, 14, c);
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(NotColour(c, 100, 0, 639, 479), 0);
}

TEST_F(WipeFixture, TheWalkingFigureStepsAlongItsStripes) {
  const int c = 2;
  const int foot_x[4] = {16, 26, 29, 32};
  const int foot_y[4] = {255, 253, 252, 252};
  // What the strip from the stripe's right edge to the figure's right edge should show in
  // sub-step s of the first step: the place of the previous frame wiped white (nothing yet
  // before the first frame), frame s + 1 in copy mode, and the black leg line from the stripe
  // to the foot.
  HeadlessHost expected_host;
  Machine expected(expected_host);
  const int x = 101;
  const auto expect_strip = [&](int s) {
    const int o = 3 * s;
    FillBox(expected, x + o + 4, 228, x + o + 32, 271, s == 0 ? kPrefill : 15);
    PutImage(expected, x + 10 + o, 228, g.sprites.walkingFigure[static_cast<size_t>(s)],
             PutMode::kCopy);
    DrawLine(expected, x + o, 253, x + foot_x[s], foot_y[s], 0);
  };

  const int64_t start = host.NowMicros();
  std::vector<std::string> faults;
  for (int s = 0; s < 4; ++s) {
    host.ScheduleAction(start + static_cast<int64_t>((s + 0.5) * DelayMicros(100)), [&, s] {
      const int o = 3 * s;
      const auto fault = [&](const std::string& what) {
        faults.push_back("sub-step " + std::to_string(s) + ": " + what);
      };
      expect_strip(s);
      int wrong = 0;
      for (int yy = 228; yy <= 271; ++yy)
        for (int xx = x + o + 4; xx <= x + o + 32; ++xx)
          wrong += ReadPixel(m, xx, yy) != ReadPixel(expected, xx, yy);
      if (wrong != 0) fault(std::to_string(wrong) + " pixels of the figure's strip");
      if (ReadPixel(m, x + foot_x[s], foot_y[s]) != 0) fault("foot");
      if (NotColour(c, x + o, 0, x + o + 3, 479) != 0) fault("stripe");
      if (NotColour(kPrefill, x + o + 4, 0, x + o + 9, 227) != 0) fault("ahead of the stripe");
      if (NotColour(kPrefill, x + o + 33, 0, 639, 479) != 0) fault("ahead of the figure");
    });
  }
  RunWipePattern(m, g.sprites, 7, c);
  EXPECT_EQ(faults, std::vector<std::string>{});
  // The figure has walked out of the area and left it all in colour c.
  EXPECT_EQ(NotColour(c, 101, 0, 639, 479), 0);
}

}  // namespace
}  // namespace zz
