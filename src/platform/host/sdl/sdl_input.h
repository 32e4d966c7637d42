// The window's host's input: the left button and a finger on the touch screen as the mouse
// driver's presses and releases (with the desktop's double-clicks), the mouse wheel's notches,
// and the keyboard as the BIOS's keys, each queued until the game takes it.
#ifndef ZZ_PLATFORM_HOST_SDL_SDL_INPUT_H
#define ZZ_PLATFORM_HOST_SDL_SDL_INPUT_H

#include <SDL.h>

#include <deque>
#include <string>

#include "platform/host/sdl/sdl_window.h"
#include "platform/host_interface.h"

namespace zz {

class SdlInput {
 public:
  // A left button or a finger pressed or let go in `window`: queued, at the surface pixel under
  // it, and false for any other button.
  bool AddButton(const SDL_MouseButtonEvent& button, const SdlWindow& window, MouseEvent& event);
  // The mouse wheel turned: queued as notches towards the player.
  void AddWheel(const SDL_MouseWheelEvent& wheel);
  // A key pressed, queued when the game has a code for it.
  void AddKey(const SDL_KeyboardEvent& key);
  // Typed text: its printable characters of the game's character set.
  void AddText(const char* text);

  bool Waiting() const { return !mouse_events_.empty() || !keys_.empty(); }
  bool NextMouseEvent(MouseEvent& event);
  bool NextKey(std::string& key);
  // Takes an Esc waiting in the queue, if there is one.
  bool TakeEscape();

 private:
  std::deque<MouseEvent> mouse_events_;
  std::deque<std::string> keys_;
};

}  // namespace zz

#endif  // ZZ_PLATFORM_HOST_SDL_SDL_INPUT_H
