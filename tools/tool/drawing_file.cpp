// Reading a drawing a family has: PNG (with or without transparency), JPEG, GIF, BMP, WebP or
// SVG, through SDL2_image. Every pixel is put on white paper, so a transparent background reads
// as white and a half-transparent line as a lighter one.
#include <SDL.h>
#include <SDL_image.h>

#include <memory>
#include <string>

#include "picture_tools.h"

namespace zz::tool {
namespace {

struct SurfaceFree {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceFree>;

struct RwClose {
  void operator()(SDL_RWops* rw) const { SDL_RWclose(rw); }
};
using RwFile = std::unique_ptr<SDL_RWops, RwClose>;

// An SVG has no pixels of its own: it is drawn this large (keeping its shape), twice the
// picture area, so that its lines stay smooth when it is scaled down.
constexpr int kSvgWidth = 1008;
constexpr int kSvgHeight = 672;
// Larger drawings are refused rather than read into memory.
constexpr long kMostPixels = 64L * 1000 * 1000;

}  // namespace

bool ReadDrawing(const std::string& path, RgbImage& out, std::string& error) {
  RwFile file(SDL_RWFromFile(path.c_str(), "rb"));
  if (!file) {
    error = "cannot open it";
    return false;
  }
  Surface loaded(IMG_isSVG(file.get()) ? IMG_LoadSizedSVG_RW(file.get(), kSvgWidth, kSvgHeight)
                                       : IMG_Load_RW(file.get(), 0));
  if (!loaded) {
    error = std::string("not a drawing that can be read (PNG, JPEG, GIF, BMP, WebP or SVG): ") +
            IMG_GetError();
    return false;
  }
  if (loaded->w < 1 || loaded->h < 1 || static_cast<long>(loaded->w) * loaded->h > kMostPixels) {
    error = "its size, " + std::to_string(loaded->w) + " x " + std::to_string(loaded->h) +
            ", is not that of a drawing (at most 64 million pixels)";
    return false;
  }
  // A colour key (as in a GIF) becomes transparency in the conversion.
  Surface rgba(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0));
  if (!rgba || SDL_LockSurface(rgba.get()) != 0) {
    error = std::string("cannot convert its pixels: ") + SDL_GetError();
    return false;
  }
  out.width = rgba->w;
  out.height = rgba->h;
  out.rgb.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height));
  for (int y = 0; y < out.height; ++y) {
    const uint8_t* row = static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch;
    for (int x = 0; x < out.width; ++x) {
      const uint8_t* p = row + 4 * x;
      const int a = p[3];
      uint32_t rgb = 0;
      for (int c = 0; c < 3; ++c) {
        const int on_white = (p[c] * a + 255 * (255 - a) + 127) / 255;
        rgb = rgb << 8 | static_cast<uint32_t>(on_white);
      }
      out.rgb[static_cast<size_t>(y) * static_cast<size_t>(out.width) + static_cast<size_t>(x)] =
          rgb;
    }
  }
  SDL_UnlockSurface(rgba.get());
  return true;
}

}  // namespace zz::tool
