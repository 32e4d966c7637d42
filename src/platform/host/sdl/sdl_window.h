// The window's host's window: the SDL window, its renderer and the frame's textures, each freed
// with the window. It draws the graphics surface or the text screen into the largest 4:3 view the
// window holds, and appears with its first finished screen.
#ifndef ZZ_PLATFORM_HOST_SDL_SDL_WINDOW_H
#define ZZ_PLATFORM_HOST_SDL_SDL_WINDOW_H

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "desktop/options.h"
#include "platform/screen.h"

namespace zz {

class SdlWindow {
 public:
  SdlWindow() = default;
  ~SdlWindow() { Close(); }
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  // Makes the window, hidden, as large as sits comfortably on the desktop (the player's scale
  // when it fits); false when SDL makes none. SDL's video must be started.
  bool Open(const GameOptions& options);
  void Close();
  bool IsOpen() const { return texture_ != nullptr; }
  // Whether the window has appeared (with its first screen).
  bool Shown() const { return shown_; }
  // The display's refresh period.
  int64_t FrameIntervalMicros() const { return frame_interval_us_; }

  // Draws the surface (graphics) or the text screen with its cursor in its phase, and presents
  // it. True when this was the first screen, which the window appeared with.
  bool Present(const Screen& screen, bool graphics, bool cursor);
  // An appeared window comes to the front again.
  void Raise();
  // The fullscreen keys: between a window and the whole screen. False without a window.
  bool ToggleFullscreen();
  // The system pointer, shown or hidden.
  void ShowPointer(bool shown);
  // A window position to the surface pixel under it.
  void WindowToSurface(int& x, int& y) const;

 private:
  struct Destroy {
    void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
    void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
    void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
  };
  // Clears the window and draws the frame's texture into the view that fits the window.
  void DrawView();

  // Declared in the order they are made: a texture goes before its renderer, the renderer before
  // the window.
  std::unique_ptr<SDL_Window, Destroy> window_;
  std::unique_ptr<SDL_Renderer, Destroy> renderer_;
  std::unique_ptr<SDL_Texture, Destroy> texture_;
  std::unique_ptr<SDL_Texture, Destroy> scaled_;  // the frame at a whole factor, for smoothing
  int scaled_factor_ = 0;
  bool shown_ = false;
  int64_t frame_interval_us_ = 16667;
  int pointer_shown_ = -1;  // SDL_ShowCursor state last set; -1 before the first frame
  std::vector<uint32_t> frame_;
  std::vector<uint8_t> text_frame_;  // the text screen as colour indices
};

}  // namespace zz

#endif  // ZZ_PLATFORM_HOST_SDL_SDL_WINDOW_H
