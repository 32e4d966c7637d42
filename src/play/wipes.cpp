#include "play/wipes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "app/game.h"
#include "platform/mouse.h"
#include "platform/random.h"
#include "platform/screen.h"
#include "ui/layout.h"

namespace zz {

namespace {

// Where a radial sweep's end point is, and which way along the area's edge it walks.
struct SweepPoint {
  int px;
  int py;
  int direction;  // 1 right along the top, 2 down the right, 3 left along the bottom, 4 up the left
};

constexpr int kCentreX = 370;
constexpr int kCentreY = 240;

// The patterns without line delays (the radial sweeps and the dashed rows) were paced by the
// drawing alone on the computers the game was made for, and the child watched them sweep. They
// keep that pace: each line costs the time such a computer took to draw its pixels, at this
// reference rate, which lets the one-pass radial sweep (520,199 pixels) take about a second.
constexpr double kReferencePixelsPerSecond = 500000.0;
// One retrace: a 60 Hz frame of 480 lines and the wait for the vertical retrace.
constexpr double kRetraceMicros = 481.0 * kLineWaitMicros;

// The pixels a line from (x1, y1) to (x2, y2) passes over, painted or not.
int64_t LinePixels(int x1, int y1, int x2, int y2) {
  return std::max(std::abs(x2 - x1), std::abs(y2 - y1)) + 1;
}

constexpr int64_t kRetraceStepMicros = static_cast<int64_t>(kRetraceMicros + 0.5);

// How far a pattern's drawing has come against the reference rate.
struct DrawingPace {
  int64_t start_us = 0;
  int64_t pixels = 0;
  int64_t next_retrace_us = 0;
};

DrawingPace StartPace(Machine& m) {
  const int64_t now = m.host.NowMicros();
  return DrawingPace{now, 0, now + kRetraceStepMicros};
}

int64_t PaceDueMicros(const DrawingPace& pace) {
  return pace.start_us +
         static_cast<int64_t>(static_cast<double>(pace.pixels) * 1e6 / kReferencePixelsPerSecond);
}

// Counts the pixels just drawn; at every retrace the time they would have taken is let pass, so
// the screen shows the pattern growing frame by frame.
void PaceDrawing(Machine& m, DrawingPace& pace, int64_t pixels) {
  pace.pixels += pixels;
  const int64_t due = PaceDueMicros(pace);
  if (due < pace.next_retrace_us) return;
  m.host.WaitUntil(due);
  while (pace.next_retrace_us <= due) pace.next_retrace_us += kRetraceStepMicros;
}

// The pattern's last lines are shown once their time has passed too.
void FinishPace(Machine& m, const DrawingPace& pace) {
  m.host.WaitUntil(PaceDueMicros(pace));
}

// A line from the area's middle, drawn at the reference pace.
void PacedSweepLine(Machine& m, DrawingPace& pace, int px, int py, int c) {
  DrawLine(m, kCentreX, kCentreY, px, py, c);
  PaceDrawing(m, pace, LinePixels(kCentreX, kCentreY, px, py));
}

// Rows top to bottom (k 1) or bottom to top (k 2), one line wait between rows.
void RowsInTurn(Machine& m, int c, bool upwards) {
  for (int i = 0; i <= kPictureAreaBottom; ++i) {
    const int y = upwards ? kPictureAreaBottom - i : i;
    DrawLine(m, kPictureAreaLeft, y, kPictureAreaRight, y, c);
    LineDelay(m, 1);
  }
}

// Columns left to right (k 3) or right to left (k 4).
void ColumnsInTurn(Machine& m, int c, bool leftwards) {
  for (int i = 0; i <= kPictureAreaRight - kPictureAreaLeft; ++i) {
    const int x = leftwards ? kPictureAreaRight - i : kPictureAreaLeft + i;
    DrawLine(m, x, 0, x, kPictureAreaBottom, c);
    LineDelay(m, 1);
  }
}

void AreaRow(Machine& m, int y, int c) {
  DrawLine(m, kPictureAreaLeft, y, kPictureAreaRight, y, c);
  LineDelay(m, 5);
}

// Six sweeps of every sixth row, each from the top.
void Blinds(Machine& m, int c) {
  for (int j = 0; j <= 5; ++j)
    for (int y = j; y <= kPictureAreaBottom; y += 6) AreaRow(m, y, c);
}

// Every sixth row, alternately from the bottom and from the top: the rows with y mod 6 = 5, 0,
// 3, 2, 1 and 4 in that order.
void AlternateBlinds(Machine& m, int c) {
  for (int j = 0; j <= 4; j += 2) {
    for (int y = kPictureAreaBottom - j; y >= 5 - j; y -= 6) AreaRow(m, y, c);
    for (int y = j; y <= 474 + j; y += 6) AreaRow(m, y, c);
  }
}

// The walking figure strolls from left to right, three pixels a step, leaving stripes of
// colour behind it; its legs are a black line from the stripe to its feet.
void WalkingFigure(Machine& m, const SpriteBank& sprites, int c) {
  static constexpr int kFootX[kFigureFrames] = {16, 26, 29, 32};
  static constexpr int kFootY[kFigureFrames] = {255, 253, 252, 252};
  constexpr int kFigureTop = 228;
  for (int x = 101; x <= 593; x += 12) {
    for (int s = 0; s < kFigureFrames; ++s) {
      const int o = 3 * s;
      PutImage(m, x + 10 + o, kFigureTop, sprites.walkingFigure[static_cast<size_t>(s)],
               PutMode::kCopy);
      DrawLine(m, x + o, 253, x + kFootX[s], kFootY[s], 0);
      FillBox(m, x + o, 0, x + o + 3, kPictureAreaBottom, c);
      LineDelay(m, 100);
      // Wipes the figure off behind its next position.
      FillBox(m, x + 4 + o, kFigureTop, x + 12 + o, 271, 15);
    }
  }
  // The figure has walked out; the last stripes close the area up to its right edge.
  for (int x = 602; x <= 638; x += 3) {
    FillBox(m, x, 0, x + 3, kPictureAreaBottom, c);
    LineDelay(m, 100);
  }
}

// Rectangle outlines from the area's edge inwards (k 8) or from its middle outwards (k 9).
void Frames(Machine& m, int c, bool outwards) {
  for (int step = 0; step <= 240; ++step) {
    const int i = outwards ? 240 - step : step;
    DrawBox(m, kPictureAreaLeft + i, i, kPictureAreaRight - i, kPictureAreaBottom - i, c);
    LineDelay(m, 1);
  }
}

// One step of a radial sweep's end point along the area's edge, `stride` pixels at a time.
// `right`, `bottom` and `left` are where it turns; it stops (returns false) on reaching
// `stop_y` on the way up.
bool NextSweepPoint(SweepPoint& p, int stride, int right, int bottom, int left, int stop_y) {
  switch (p.direction) {
    case 1:
      p.px += stride;
      if (p.px >= right) p.direction = 2;
      return true;
    case 2:
      p.py += stride;
      if (p.py >= bottom) p.direction = 3;
      return true;
    case 3:
      p.px -= stride;
      if (p.px <= left) p.direction = 4;
      return true;
    default:
      p.py -= stride;
      return p.py > stop_y;
  }
}

// Lines from the middle of the area to every point of its edge, clockwise from the top left.
void RadialSweep(Machine& m, int c) {
  DrawingPace pace = StartPace(m);
  SweepPoint p{kPictureAreaLeft, 0, 1};
  do {
    PacedSweepLine(m, pace, p.px, p.py, c);
  } while (NextSweepPoint(p, 1, kPictureAreaRight, kPictureAreaBottom, kPictureAreaLeft, 0));
  FinishPace(m, pace);
}

// The same sweep, first quickly with every other point (its turn at the bottom lies one row
// below the screen), then with every point.
void TwoPassRadialSweep(Machine& m, int c) {
  DrawingPace pace = StartPace(m);
  SweepPoint p{101, 0, 1};
  do {
    PacedSweepLine(m, pace, p.px, p.py, c);
  } while (NextSweepPoint(p, 2, kPictureAreaRight, 480, 101, 0));
  p = SweepPoint{101, 0, 1};
  do {
    PacedSweepLine(m, pace, p.px, p.py, c);
  } while (NextSweepPoint(p, 1, kPictureAreaRight, kPictureAreaBottom, 101, 1));
  FinishPace(m, pace);
}

// Five passes of dashed rows, each starting a pixel further right, so that together they cover
// every pixel although each dashes only half of the row.
void DashedRows(Machine& m, int c) {
  DrawingPace pace = StartPace(m);
  for (int j = 1; j <= 5; ++j) {
    for (int y = 0; y <= kPictureAreaBottom; ++y) {
      DrawStyledLine(m, 99 + j, y, kPictureAreaRight, y, c, 0xF0F0);
      PaceDrawing(m, pace, LinePixels(99 + j, y, kPictureAreaRight, y));
    }
  }
  FinishPace(m, pace);
}

// Rows close in from the top and the bottom, then columns from the left and the right.
void ClosingIn(Machine& m, int c) {
  for (int i = 0; i <= 240; ++i) {
    DrawLine(m, kPictureAreaLeft + i, i, kPictureAreaRight - i, i, c);
    DrawLine(m, kPictureAreaRight - i, kPictureAreaBottom - i, kPictureAreaLeft + i,
             kPictureAreaBottom - i, c);
    LineDelay(m, 1);
  }
  for (int i = 0; i <= 270; ++i) {
    DrawLine(m, kPictureAreaLeft + i, i, kPictureAreaLeft + i, kPictureAreaBottom - i, c);
    DrawLine(m, kPictureAreaRight - i, i, kPictureAreaRight - i, kPictureAreaBottom - i, c);
    LineDelay(m, 1);
  }
}

// A chequer board of 10 x 10 squares: every other square in the first pass, the rest in the
// second.
void Chequers(Machine& m, int c) {
  int a = 100;
  int b = 110;
  for (int pass = 0; pass < 2; ++pass) {
    for (int y = 0; y <= kPictureAreaBottom; y += 20) {
      for (int x = a; x <= kPictureAreaRight; x += 20) FillBox(m, x, y, x + 9, y + 9, c);
      LineDelay(m, 10);
      for (int x = b; x <= kPictureAreaRight; x += 20) FillBox(m, x, y + 10, x + 9, y + 19, c);
      LineDelay(m, 10);
    }
    const int t = a;
    a = b;
    b = t;
  }
}

}  // namespace

void RunWipePattern(Machine& m, const SpriteBank& sprites, int k, int c) {
  switch (k) {
    case 1:
      RowsInTurn(m, c, false);
      break;
    case 2:
      RowsInTurn(m, c, true);
      break;
    case 3:
      ColumnsInTurn(m, c, false);
      break;
    case 4:
      ColumnsInTurn(m, c, true);
      break;
    case 5:
      Blinds(m, c);
      break;
    case 6:
      AlternateBlinds(m, c);
      break;
    case 7:
      WalkingFigure(m, sprites, c);
      break;
    case 8:
      Frames(m, c, false);
      break;
    case 9:
      Frames(m, c, true);
      break;
    case 10:
      RadialSweep(m, c);
      break;
    case 11:
      TwoPassRadialSweep(m, c);
      break;
    case 12:
      DashedRows(m, c);
      break;
    case 13:
      ClosingIn(m, c);
      break;
    case 14:
      Chequers(m, c);
      break;
    default:
      break;
  }
}

void PlayWipe(Game& g) {
  const int c = static_cast<int>(std::floor(15.0 * Rnd(g.random)));
  int k = 0;
  do {
    k = RandomChoice(g.random, kWipePatterns);
  } while (g.wipeUsed[static_cast<size_t>(k - 1)] != 0);
  g.wipeUsed[static_cast<size_t>(k - 1)] = -1;
  // Once every pattern has been shown, all fourteen may come again, the last one too.
  bool allUsed = true;
  for (int used : g.wipeUsed) allUsed = allUsed && used != 0;
  if (allUsed) g.wipeUsed.fill(0);

  RunWipePattern(g.m, g.sprites, k, c);
  FillBox(g.m, kPictureAreaLeft, 0, kPictureAreaRight, kPictureAreaBottom, 15);
}

}  // namespace zz
