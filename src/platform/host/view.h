// Where the 640x480 surface lands in a window of any size: the largest rectangle of the same
// 4:3 shape, centred, reached by whole-factor nearest-neighbour scaling and, where the size is
// not a whole multiple, one smooth final step (sharp pixels without uneven rows). Pointer
// positions go back through the same rectangle.
#ifndef ZZ_PLATFORM_HOST_VIEW_H
#define ZZ_PLATFORM_HOST_VIEW_H

#include <algorithm>

#include "platform/screen.h"

namespace zz {

struct GameView {
  int x = 0;  // the surface's rectangle in output pixels
  int y = 0;
  int width = kScreenWidth;
  int height = kScreenHeight;
  int whole_factor = 1;  // the nearest-neighbour step: 640 x 480 times this
  bool smooth = false;   // a smooth step from the whole factor to width x height follows
};

// The view for an output of output_width x output_height pixels. Below 640x480 the surface
// shrinks rather than being cut.
inline GameView FitGameView(int output_width, int output_height) {
  GameView v;
  const int ow = std::max(1, output_width);
  const int oh = std::max(1, output_height);
  // The largest 4:3 rectangle inside the output.
  if (ow * kScreenHeight <= oh * kScreenWidth) {
    v.width = ow;
    v.height = std::max(1, ow * kScreenHeight / kScreenWidth);
  } else {
    v.height = oh;
    v.width = std::max(1, oh * kScreenWidth / kScreenHeight);
  }
  v.x = (ow - v.width) / 2;
  v.y = (oh - v.height) / 2;
  v.whole_factor = std::max(1, std::min(v.width / kScreenWidth, v.height / kScreenHeight));
  v.smooth = v.width != kScreenWidth * v.whole_factor || v.height != kScreenHeight * v.whole_factor;
  return v;
}

// The size of the first window on a usable desktop of usable_width x usable_height: the largest
// 4:3 size in about 80 % of it, at a whole factor of 640 x 480 when that comes near it (sharp
// pixels are worth a little size), else that size itself. A requested factor (0 for none) is
// kept when it fits the desktop, else brought down to the largest that does (or the
// comfortable size when none does), with `reduced` set.
struct WindowSize {
  int width = kScreenWidth;
  int height = kScreenHeight;
};

inline WindowSize FirstWindowSize(int usable_width, int usable_height, int requested_factor,
                                  bool& reduced) {
  reduced = false;
  WindowSize size;
  if (usable_width <= 0 || usable_height <= 0) {
    const int factor = std::max(1, requested_factor);
    return {kScreenWidth * factor, kScreenHeight * factor};
  }
  const int room_width = usable_width * 4 / 5;
  const int room_height = usable_height * 4 / 5;
  WindowSize comfortable;
  if (room_width * kScreenHeight <= room_height * kScreenWidth) {
    comfortable = {room_width, room_width * kScreenHeight / kScreenWidth};
  } else {
    comfortable = {room_height * kScreenWidth / kScreenHeight, room_height};
  }
  if (requested_factor > 0) {
    const int fits = std::min(usable_width / kScreenWidth, usable_height / kScreenHeight);
    if (requested_factor <= fits)
      return {kScreenWidth * requested_factor, kScreenHeight * requested_factor};
    reduced = true;
    if (fits >= 1) return {kScreenWidth * fits, kScreenHeight * fits};
    return comfortable;
  }
  const int whole = std::min(room_width / kScreenWidth, room_height / kScreenHeight);
  if (whole >= 1 && kScreenWidth * whole * 20 >= comfortable.width * 17) {
    size = {kScreenWidth * whole, kScreenHeight * whole};
  } else {
    size = comfortable;
  }
  size.width = std::max(size.width, kScreenWidth / 2);
  size.height = std::max(size.height, kScreenHeight / 2);
  return size;
}

// The surface pixel under an output pixel; a point outside the rectangle goes to the nearest
// edge of the surface.
inline void OutputToSurface(const GameView& v, int output_x, int output_y, int& x, int& y) {
  const long dx = static_cast<long>(output_x) - v.x;
  const long dy = static_cast<long>(output_y) - v.y;
  // Floor division, so that the pixel just left of the rectangle is not taken for column 0.
  const long fx = dx >= 0 ? dx * kScreenWidth / v.width : -1;
  const long fy = dy >= 0 ? dy * kScreenHeight / v.height : -1;
  x = static_cast<int>(std::clamp<long>(fx, 0, kScreenWidth - 1));
  y = static_cast<int>(std::clamp<long>(fy, 0, kScreenHeight - 1));
}

}  // namespace zz

#endif  // ZZ_PLATFORM_HOST_VIEW_H
