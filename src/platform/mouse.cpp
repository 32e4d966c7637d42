#include "platform/mouse.h"

#include <cmath>

#include "platform/machine.h"

namespace zz {

namespace {

// A delay that starts this close to the previous delay's deadline continues from that deadline,
// so a run of short delays (a wipe, a flashing dot) keeps its total length.
constexpr int64_t kDelayJoinMicros = 2000;

// Takes every pointer event the host has gathered into the driver's counts; true when there
// was one.
bool DrainMouseEvents(Machine& m) {
  MouseDriver& d = m.mouse;
  MouseEvent event;
  bool any = false;
  while (m.host.NextMouseEvent(event)) {
    any = true;
    if (event.kind == MouseEvent::kWheel) {
      d.wheel_lines += event.wheel_lines;
      continue;
    }
    d.x = event.x;
    d.y = event.y;
    if (event.kind == MouseEvent::kPress) {
      ++d.presses;
      d.press_x = event.x;
      d.press_y = event.y;
      d.press_touch = event.touch;
      d.press_double = event.clicks >= 2;
    } else {
      ++d.releases;
      d.release_x = event.x;
      d.release_y = event.y;
    }
  }
  return any;
}

}  // namespace

void LineDelay(Machine& m, int n) {
  if (n <= 0) return;
  const double lines = 25.0 * (static_cast<double>(n) + 1.0);
  const auto length_us = static_cast<int64_t>(std::llround(lines * kLineWaitMicros));
  const int64_t now = m.host.NowMicros();
  int64_t start = now;
  const int64_t last = m.delay.last_deadline_us;
  if (last >= 0 && now - last <= kDelayJoinMicros && last - now <= kDelayJoinMicros) {
    start = last;
  }
  const int64_t deadline = start + length_us;
  m.delay.last_deadline_us = deadline;
  m.host.WaitUntil(deadline);
}

int MouseReset(Machine& m) {
  if (!m.host.HasMouse()) return 0;
  // A reset forgets whatever the driver counted before it.
  MouseEvent event;
  while (m.host.NextMouseEvent(event)) {
  }
  MouseDriver& d = m.mouse;
  d = MouseDriver{};
  d.counter = -1;
  return 3;
}

void MouseShow(Machine& m) {
  if (m.mouse.counter < 0) ++m.mouse.counter;
}

void MouseHide(Machine& m) {
  --m.mouse.counter;
}

void MousePresses(Machine& m, int& count, int& x, int& y) {
  // Every pass of a polling loop starts here. When nothing has arrived since the last pass, the
  // pass waits briefly for input instead of spinning. A wheel turn counts as input too.
  const bool arrived = DrainMouseEvents(m);
  if (!arrived && m.mouse.presses == 0 && m.mouse.releases == 0) {
    m.host.IdleWait();
    DrainMouseEvents(m);
  }
  MouseDriver& d = m.mouse;
  count = d.presses;
  x = d.press_x;
  y = d.press_y;
  d.presses = 0;
}

void MouseReleases(Machine& m, int& count, int& x, int& y) {
  DrainMouseEvents(m);
  MouseDriver& d = m.mouse;
  count = d.releases;
  x = d.release_x;
  y = d.release_y;
  d.releases = 0;
}

int MouseWheel(Machine& m) {
  DrainMouseEvents(m);
  const int lines = m.mouse.wheel_lines;
  m.mouse.wheel_lines = 0;
  return lines;
}

void DetectAdapter(Machine& m, int& type, int& mono) {
  // A 640x480 16-colour surface is what a VGA card gives; without one the game is told it has
  // a CGA card, and says that it needs VGA.
  type = m.host.HasDisplay() ? 6 : 3;
  mono = 0;
}

}  // namespace zz
