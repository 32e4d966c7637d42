// Mouse driver, scan-line delay and display adapter services.
#ifndef ZZ_PLATFORM_MOUSE_H
#define ZZ_PLATFORM_MOUSE_H

#include <cstdint>

namespace zz {

struct Machine;

// What the mouse driver keeps between calls.
struct MouseDriver {
  int counter = -1;  // pointer shown only while 0; MouseReset sets -1, MouseShow never above 0
  int x = 0;         // pointer position of the last event seen
  int y = 0;
  int presses = 0;  // left-button presses since the last MousePresses
  int press_x = 0;
  int press_y = 0;
  // The last press came from a finger on a touch screen (the host says so).
  bool press_touch = false;
  // The last press was the second of a double-click.
  bool press_double = false;
  // Notches the wheel turned since the last MouseWheel, towards the player positive.
  int wheel_lines = 0;
  int releases = 0;  // left-button releases since the last MouseReleases
  int release_x = 0;
  int release_y = 0;
};

// LineDelay carries its deadline from one call to the next, so that a run of short delays keeps
// its total length even when each wait overshoots a little.
struct DelayClock {
  int64_t last_deadline_us = -1;
};

// One line wait: a 60 Hz frame has 480 lines plus one wait for the vertical retrace.
constexpr double kLineWaitMicros = 1e6 / (60.0 * 481.0);

void LineDelay(Machine& m, int n);  // 25 x (n + 1) line waits for n >= 1, none for n = 0
int MouseReset(Machine& m);         // number of buttons; 0 when no pointer is usable
void MouseShow(Machine& m);
void MouseHide(Machine& m);
void MousePresses(Machine& m, int& count, int& x, int& y);
void MouseReleases(Machine& m, int& count, int& x, int& y);
// The wheel's notches since the last call (towards the player positive), then forgotten. Only
// the picture list asks: the DOS mouse driver had no wheel.
int MouseWheel(Machine& m);
// Adapter type (6 = VGA when a 640x480 16-colour surface can be had) and monochrome flag.
void DetectAdapter(Machine& m, int& type, int& mono);

// Keeps the pointer hidden for one drawing step (MouseHide now, MouseShow at the end of the
// scope); hide and show nest in the driver.
class PointerHidden {
 public:
  explicit PointerHidden(Machine& m) : m_(m) { MouseHide(m_); }
  ~PointerHidden() { MouseShow(m_); }
  PointerHidden(const PointerHidden&) = delete;
  PointerHidden& operator=(const PointerHidden&) = delete;

 private:
  Machine& m_;
};

}  // namespace zz

#endif  // ZZ_PLATFORM_MOUSE_H
