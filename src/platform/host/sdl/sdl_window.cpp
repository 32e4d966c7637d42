/*
 * Opens an SDL window with a renderer and a streaming texture the size of the game's surface, and
 * shows the game's screens through them. Present turns the graphics surface or the text screen
 * into ARGB pixels in one shared frame, uploads it and has DrawView scale it into the view that
 * fits the output. WindowToSurface takes pointer positions back through that same view, so clicks
 * match what is drawn. Open must succeed before Present or WindowToSurface is called.
 */
#include "platform/host/sdl/sdl_window.h"

#include <algorithm>
#include <cstdio>

#include "platform/host/frame.h"
#include "platform/host/view.h"

namespace zz {

namespace {

constexpr char kTitle[] = "Zig-Zaggo";

}  // namespace

bool SdlWindow::Open(const GameOptions& options) {
  // Drawing 640x480 sixteen-colour frames needs no graphics card: SDL's software renderer
  // starts quicker and lighter. Default priority, so a player's own choice still wins.
  SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "software", SDL_HINT_DEFAULT);
  SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
  // As large as sits comfortably on the desktop; a requested scale too large for it is brought
  // down to what fits.
  SDL_Rect usable{0, 0, 0, 0};
  // A zero size tells FirstWindowSize that the desktop is unknown: it then uses the requested
  // scale unchecked, so 2 gives 1280x960, and no scale gives 640x480.
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = SDL_Rect{0, 0, 0, 0};
  bool reduced = false;
  const WindowSize size = FirstWindowSize(usable.w, usable.h, options.window_scale, reduced);
  if (reduced) {
    std::fprintf(stderr,
                 "zigzaggo: window-scale %d is too large for this screen; the window opens at "
                 "%dx%d\n",
                 options.window_scale, size.width, size.height);
  }
  Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_.reset(SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width,
                                 size.height, flags));
  if (window_ == nullptr) return false;
  renderer_.reset(SDL_CreateRenderer(window_.get(), -1, 0));
  if (renderer_ == nullptr) {
    // The first attempt follows the driver hint, which the player may have overridden; this one
    // asks for the software renderer outright.
    renderer_.reset(SDL_CreateRenderer(window_.get(), -1, SDL_RENDERER_SOFTWARE));
  }
  if (renderer_ != nullptr) {
    texture_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_ARGB8888,
                                     SDL_TEXTUREACCESS_STREAMING, kScreenWidth, kScreenHeight));
  }
  // A failed renderer also leaves the texture null, so one test covers both failures. Close then
  // frees whatever was made.
  if (texture_ == nullptr) {
    Close();
    return false;
  }
  SDL_SetWindowMinimumSize(window_.get(), kScreenWidth / 2, kScreenHeight / 2);
  SDL_DisplayMode mode;
  // A failed display lookup gives a negative index, which becomes display 0. SDL reports a rate of
  // 0 when it is unspecified; the test avoids dividing by it and keeps the default interval. 60 Hz
  // gives 16666 microseconds.
  if (SDL_GetCurrentDisplayMode(std::max(0, SDL_GetWindowDisplayIndex(window_.get())), &mode) ==
          0 &&
      mode.refresh_rate > 0) {
    frame_interval_us_ = 1000000 / mode.refresh_rate;
  }
  // Present writes into both buffers without resizing them, so they get their full size here.
  frame_.assign(static_cast<size_t>(kScreenWidth) * kScreenHeight, 0xff000000u);
  text_frame_.assign(static_cast<size_t>(kScreenWidth) * kScreenHeight, 0);
  return true;
}

void SdlWindow::Close() {
  // Destroying a renderer also frees its textures, so they must be released before it. Resetting
  // an empty pointer does nothing, which lets the destructor call this again.
  scaled_.reset();
  texture_.reset();
  renderer_.reset();
  window_.reset();
}

bool SdlWindow::Present(const Screen& screen, bool graphics, bool cursor) {
  if (graphics) {
    SurfaceToArgb(screen, frame_.data(), kScreenWidth);
  } else {
    DrawTextScreen(screen, cursor, text_frame_.data());
    for (size_t i = 0; i < frame_.size(); ++i) {
      frame_[i] = text_frame_[i] == kTextInk ? (0xff000000u | kTextInkRgb) : 0xff000000u;
    }
  }
  // The pitch is in bytes: 640 pixels of 4 bytes make 2560 a row.
  SDL_UpdateTexture(texture_.get(), nullptr, frame_.data(), kScreenWidth * 4);
  DrawView();
  SDL_RenderPresent(renderer_.get());
  if (shown_) return false;
  // The window appears with its first finished screen, not with an empty frame before it.
  shown_ = true;
  SDL_ShowWindow(window_.get());
  SDL_RaiseWindow(window_.get());
  // SDL treats the back buffer as invalid after a present, so the view is drawn afresh before the
  // second one.
  DrawView();
  SDL_RenderPresent(renderer_.get());
  return true;
}

void SdlWindow::Raise() {
  if (!shown_) return;
  SDL_ShowWindow(window_.get());
  SDL_RaiseWindow(window_.get());
}

bool SdlWindow::ToggleFullscreen() {
  if (window_ == nullptr) return false;
  // The desktop fullscreen flag includes the plain fullscreen bit, so either kind counts as full.
  const bool full = (SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window_.get(), full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  return true;
}

void SdlWindow::ShowPointer(bool shown) {
  const int want = shown ? SDL_ENABLE : SDL_DISABLE;
  // The initial -1 matches neither state, so the first call always reaches SDL.
  if (want == pointer_shown_) return;
  SDL_ShowCursor(want);
  pointer_shown_ = want;
}

void SdlWindow::WindowToSurface(int& x, int& y) const {
  // Window points to output pixels (they differ on a high-density screen), then through the
  // view the frames are drawn with.
  int window_width = 0, window_height = 0, output_width = 0, output_height = 0;
  SDL_GetWindowSize(window_.get(), &window_width, &window_height);
  if (SDL_GetRendererOutputSize(renderer_.get(), &output_width, &output_height) != 0 ||
      window_width <= 0 || window_height <= 0) {
    // With equal sizes the scaling below leaves the position unchanged.
    output_width = window_width;
    output_height = window_height;
  }
  // In a 960-point window with 1920x1440 output pixels, x = 480 becomes output pixel 960, then
  // surface column 960 * 640 / 1920 = 320.
  const int ox = window_width > 0 ? x * output_width / window_width : x;
  const int oy = window_height > 0 ? y * output_height / window_height : y;
  OutputToSurface(FitGameView(output_width, output_height), ox, oy, x, y);
}

void SdlWindow::DrawView() {
  SDL_Renderer* renderer = renderer_.get();
  SDL_Texture* texture = texture_.get();
  int output_width = 0, output_height = 0;
  if (SDL_GetRendererOutputSize(renderer, &output_width, &output_height) != 0) {
    SDL_GetWindowSize(window_.get(), &output_width, &output_height);
  }
  const GameView v = FitGameView(output_width, output_height);
  const SDL_Rect target{v.x, v.y, v.width, v.height};
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  SDL_Texture* source = texture;
  // An output of 1600x1200 takes this path: factor 2 makes a sharp 1280x960 copy, which is then
  // smoothed up to size. At 1000x750 the factor is 1, so a copy would gain nothing.
  if (v.smooth && v.whole_factor > 1) {
    // Sharp pixels first: the whole factor by nearest neighbour into a texture of its own.
    if (scaled_ != nullptr && scaled_factor_ != v.whole_factor) scaled_.reset();
    if (scaled_ == nullptr) {
      scaled_.reset(SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                      kScreenWidth * v.whole_factor,
                                      kScreenHeight * v.whole_factor));
      scaled_factor_ = v.whole_factor;
      if (scaled_ != nullptr) SDL_SetTextureScaleMode(scaled_.get(), SDL_ScaleModeLinear);
    }
    // If the copy can't be made or drawn into, source stays the frame's own texture and the
    // single-step scaling below takes over.
    if (scaled_ != nullptr && SDL_SetRenderTarget(renderer, scaled_.get()) == 0) {
      SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
      SDL_RenderCopy(renderer, texture, nullptr, nullptr);
      // Drawing must return to the window here, or the final copy would land in the scaled
      // texture.
      SDL_SetRenderTarget(renderer, nullptr);
      source = scaled_.get();
    }
  }
  if (source == texture) {
    // A whole factor is drawn by nearest neighbour alone; anything else smoothly in one step.
    SDL_SetTextureScaleMode(texture, v.smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  }
  SDL_RenderCopy(renderer, source, nullptr, &target);
}

}  // namespace zz
