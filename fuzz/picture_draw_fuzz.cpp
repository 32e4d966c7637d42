// Reads arbitrary bytes as a picture file the player put in their folder and plays it on the
// headless host: the picture is started (its dots drawn and filled, their labels put beside
// them), every dot but the last is joined, and the colouring book fills from the first labels'
// corners, as clicks of a child would.
#include <cstddef>
#include <cstdint>

#include "app/game.h"
#include "fuzz_files.h"
#include "platform/host/headless/headless_host.h"
#include "platform/host_interface.h"
#include "platform/machine.h"
#include "platform/screen.h"
#include "play/colouring.h"
#include "play/picture_file.h"
#include "play/play_screen.h"
#include "ui/sprites.h"

namespace {

// The wipe before a picture takes a few seconds of the game's time; a picture without dots
// shows an alert that waits for a click, and this is its end.
constexpr int64_t kEndUs = 10 * 1000 * 1000;
constexpr int kMostFills = 4;

const zz::SpriteBank& Sprites() {
  static const zz::SpriteBank bank = [] {
    zz::SpriteBank b;
    zz::FillSpriteBank(b);
    return b;
  }();
  return bank;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zz::fuzz::PutFile("FUZZ.DOT", data, size);
  zz::HeadlessHost host;
  host.conditions.player_dir = zz::fuzz::ScratchFolder();
  host.ScheduleEnd(kEndUs);
  zz::Machine m(host);
  host.Attach(m);
  zz::Game g(m);
  g.sprites = Sprites();
  try {
    zz::SetGraphicsMode(m);
    zz::StartPicture(g, "FUZZ.DOT");
    if (!g.dotsInPlay) return 0;
    // Each click lands on the due dot's centre; the last dot is left, so the picture is not
    // finished (it has no finished image to show).
    while (g.dots[static_cast<size_t>(g.nextDot) + 1].x != -1) {
      const zz::Dot due = g.dots[static_cast<size_t>(g.nextDot)];
      const int before = g.nextDot;
      zz::PictureClick(g, due.x, due.y);
      if (g.nextDot != before + 1) __builtin_trap();
    }
    // A fill may take the whole picture area: the first few labels' corners are enough.
    zz::EnterColouring(g);
    for (int i = 1; i < g.nextDot + 1 && i <= kMostFills; ++i) {
      const zz::Dot& d = g.dots[static_cast<size_t>(i)];
      zz::ColouringClick(g, d.labelX, d.labelY);
    }
  } catch (const zz::ProgramEnd&) {
  }
  return 0;
}
