// A machine for the modal windows of the interface (alert box, picture dialog): a headless host
// with the graphics screen up and the pointer shown, the sound state, the random sequence and the
// sprite bank, plus ways to look at what the player sees while a window waits.
#ifndef ZZ_TESTS_UNIT_UI_MODAL_H
#define ZZ_TESTS_UNIT_UI_MODAL_H

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/host/headless/headless_host.h"
#include "platform/machine.h"
#include "platform/mouse.h"
#include "platform/random.h"
#include "platform/screen.h"
#include "sound/sound_state.h"
#include "ui/sprites.h"
#include "ui/widgets.h"
#include "unit/host_log.h"
#include "unit/sound_files.h"

namespace zz::testing {

using Pixels = std::array<uint8_t, kScreenWidth * kScreenHeight>;

// A bank whose sound 1 (the click) is 0.1 s of a square wave.
inline std::string ClickBank() {
  std::string bank(7 + 4 * 32, '\0');
  const auto at = static_cast<uint32_t>(bank.size());
  for (int i = 0; i < 4; ++i) bank[7 + i] = static_cast<char>(at >> (8 * i));
  bank += std::string(8, 'x');
  bank +=
      {'\0', static_cast<char>(131), static_cast<char>(800 & 0xff), static_cast<char>(800 >> 8)};
  for (int i = 0; i < 800; ++i) bank += static_cast<char>((i / 4) % 2 ? 64 : 192);
  return bank;
}

struct UiModalFixture : ::testing::Test {
  UiModalFixture() {
    host.Attach(m);
    SetGraphicsMode(m);
    FillSpriteBank(sprites);
    random.engine.seed(7);
    MouseShow(m);  // the game runs with the pointer shown
    Paper();
  }

  // A screen where every pixel differs from its neighbours, so a pixel left behind or not put
  // back shows.
  void Paper() { PaintBusyScreen(m); }

  // Keeps a copy of the screen when the clock reaches at_us.
  void ShotAt(int64_t at_us, Pixels& shot) {
    host.ScheduleAction(at_us, [this, &shot] { shot = m.screen.pixels; });
  }
  // A left click (press, then release 20 ms later) at the point.
  void ClickAt(int64_t at_us, int x, int y) {
    host.SchedulePress(at_us, x, y);
    host.ScheduleRelease(at_us + 20000, x, y);
  }

  // The events of one kind, without their times, in order.
  std::vector<std::string> Events(const std::string& kind) const {
    return LoggedEvents(host, kind);
  }

  // Whether the cells of the text at (row, column) in the 8x16 font show exactly that text in
  // those colours on the shot.
  static bool ShowsText(const Pixels& shot, const std::string& text, int row, int column,
                        int foreground, int background) {
    HeadlessHost other_host;
    Machine other(other_host);
    SetGraphicsMode(other);
    DrawText(other, text, row, column, foreground, background, 3);
    const int x0 = 8 * (column - 1);
    const int y0 = 16 * (row - 1);
    for (int y = y0; y < y0 + 16; ++y)
      for (int x = x0; x < x0 + 8 * static_cast<int>(text.size()); ++x) {
        const size_t i = static_cast<size_t>(y * kScreenWidth + x);
        if (shot[i] != other.screen.pixels[i]) return false;
      }
    return true;
  }

  static int At(const Pixels& shot, int x, int y) {
    return shot[static_cast<size_t>(y * kScreenWidth + x)];
  }

  HeadlessHost host;
  Machine m{host};
  SoundState sound;
  RandomSequence random;
  SpriteBank sprites;
};

}  // namespace zz::testing

#endif  // ZZ_TESTS_UNIT_UI_MODAL_H
