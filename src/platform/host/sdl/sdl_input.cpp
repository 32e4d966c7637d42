/*
 * Turns SDL events into two first-in, first-out queues, one of mouse events and one of key
 * strings, which the Next methods empty from the front. Order holds within a queue, but nothing
 * records whether a click came before a key. Table keys and typed characters share the key queue.
 */
#include "platform/host/sdl/sdl_input.h"

#include <algorithm>

#include "platform/host/keys.h"

namespace zz {

bool SdlInput::AddButton(const SDL_MouseButtonEvent& button, const SdlWindow& window,
                         MouseEvent& event) {
  // A touch arrives as the left button, already in the 640x480 coordinates.
  if (button.button != SDL_BUTTON_LEFT) return false;
  MouseEvent m;
  m.kind = button.type == SDL_MOUSEBUTTONDOWN ? MouseEvent::kPress : MouseEvent::kRelease;
  m.x = button.x;
  m.y = button.y;
  m.touch = button.which == SDL_TOUCH_MOUSEID;
  // A third quick press still counts as 2; a release is always 1.
  m.clicks = button.clicks >= 2 && m.kind == MouseEvent::kPress ? 2 : 1;
  window.WindowToSurface(m.x, m.y);
  mouse_events_.push_back(m);
  event = m;
  return true;
}

void SdlInput::AddWheel(const SDL_MouseWheelEvent& wheel) {
  // SDL counts a turn away from the player as positive, unless the desktop flips the wheel.
  const int away = wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -wheel.y : wheel.y;
  if (away == 0) return;
  MouseEvent m;
  m.kind = MouseEvent::kWheel;
  // One notch away from the player (away = 1) is queued as -1.
  m.wheel_lines = -away;
  mouse_events_.push_back(m);
}

void SdlInput::AddKey(const SDL_KeyboardEvent& key) {
  for (const GameKey& k : kGameKeys) {
    // Entries without a window name are skipped; the first match wins.
    if (k.window_name[0] != '\0' && SDL_GetKeyFromName(k.window_name) == key.keysym.sym) {
      keys_.push_back(GameKeyText(k.code));
      return;
    }
  }
}

void SdlInput::AddText(const char* text) {
  for (const char* c = text; *c != '\0'; ++c) {
    const auto ch = static_cast<unsigned char>(*c);
    // Bytes from 0x80 up are dropped, so a multi-byte UTF-8 character leaves nothing behind.
    if (ch >= 0x20 && ch < 0x7f) keys_.push_back(std::string(1, static_cast<char>(ch)));
  }
}

bool SdlInput::NextMouseEvent(MouseEvent& event) {
  if (mouse_events_.empty()) return false;
  event = mouse_events_.front();
  mouse_events_.pop_front();
  return true;
}

bool SdlInput::NextKey(std::string& key) {
  if (keys_.empty()) return false;
  key = keys_.front();
  keys_.pop_front();
  return true;
}

bool SdlInput::TakeEscape() {
  const auto esc = std::find(keys_.begin(), keys_.end(), std::string("\x1b"));
  if (esc == keys_.end()) return false;
  // Only the earliest Esc goes; the other keys keep their order.
  keys_.erase(esc);
  return true;
}

}  // namespace zz
