#include "play/play_screen.h"

#include <algorithm>
#include <cstdlib>

#include "app/game.h"
#include "files/picture_image.h"
#include "platform/mouse.h"
#include "platform/screen.h"
#include "play/celebration.h"
#include "play/colouring.h"
#include "play/picture_file.h"
#include "sound/sound.h"
#include "ui/layout.h"

namespace zz {

namespace {

// How far from the due dot's centre a press still hits it, in screen pixels on both axes.
constexpr int kPointerReach = 3;
// A fingertip covers far more of the screen than the pointer's tip: a touch reaches this far,
// but never halfway to another dot, so the finger never takes a neighbour for the due dot.
constexpr int kFingerReach = 15;

int TouchReach(const Game& g, const Dot& due) {
  int reach = kFingerReach;
  for (size_t i = 1; i < g.dots.size() && g.dots[i].x != -1; ++i) {
    const Dot& other = g.dots[i];
    const int apart = std::max(std::abs(other.x - due.x), std::abs(other.y - due.y));
    // The due dot itself, or a dot drawn on the very same place, is no other dot.
    if (apart == 0) continue;
    reach = std::min(reach, (apart - 1) / 2);
  }
  return std::max(kPointerReach, reach);
}

// The last dot is joined: the celebration, the finished drawing over everything, and the
// colouring book.
void CompletePicture(Game& g) {
  Machine& m = g.m;
  PlayCelebration(g);
  // A missing finished image is not looked for first: it gives the same alert as a broken one.
  int status = 0;
  {
    PointerHidden hidden(m);
    status = UnpackAndDrawImage(m, g.tempDir, PictureImageName(g.currentPicture, "2"), 0, 13);
  }
  if (status != 0) ShowPictureError(g, status);
  EnterColouring(g);
  g.dotsInPlay = 0;
  g.autoJoin = 0;
}

void DrawDisc(Machine& m, const Dot& d, int outline, int fill) {
  DrawCircle(m, d.x, d.y, kDotRadius, outline);
  FloodFill(m, d.x, d.y, fill, outline);
}

}  // namespace

void PictureClick(Game& g, int x, int y) {
  Machine& m = g.m;
  if (g.colouringMode) {
    ColouringClick(g, x, y);
    return;
  }
  // Without a picture in play every click misses; the table may still hold an old picture.
  if (!g.dotsInPlay) {
    PlayMiss(m, g.sound);
    return;
  }
  const Dot due = g.dots[static_cast<size_t>(g.nextDot)];
  // Only the due dot counts: within 3 pixels of its centre on both axes, or a finger's reach for
  // a touch.
  const int reach = m.mouse.press_touch ? TouchReach(g, due) : kPointerReach;
  if (!(std::abs(x - due.x) <= reach && std::abs(y - due.y) <= reach)) {
    PlayMiss(m, g.sound);
    return;
  }
  {
    PointerHidden hidden(m);
    DrawDisc(m, due, 0, 0);
  }
  if (g.nextDot > 1) {
    const Dot& previous = g.dots[static_cast<size_t>(g.nextDot - 1)];
    PointerHidden hidden(m);
    DrawLine(m, previous.x, previous.y, due.x, due.y, 0);
  }
  ++g.nextDot;
  PlayClick(m, g.sound);
  if (g.dots[static_cast<size_t>(g.nextDot)].x == -1) CompletePicture(g);
}

void ShowNextDot(Game& g) {
  if (!g.dotsInPlay) return;
  Machine& m = g.m;
  PointerHidden hidden(m);
  PlayHint(m, g.sound);
  const Dot due = g.dots[static_cast<size_t>(g.nextDot)];
  for (int flash = 0; flash < 10; ++flash) {
    DrawDisc(m, due, 0, 15);
    LineDelay(m, 100);
    DrawDisc(m, due, 12, 12);
    LineDelay(m, 100);
  }
}

}  // namespace zz
