// Drawings such as families have, made in the test: lines and regions painted smoothly on a
// canvas of red, green, blue and alpha, and saved as PNG, JPEG, GIF, BMP or WebP; SVG as text.
#ifndef ZZ_TESTS_SCENARIO_DRAWING_FIXTURES_H
#define ZZ_TESTS_SCENARIO_DRAWING_FIXTURES_H

#include <SDL.h>
#include <SDL_image.h>
#include <webp/encode.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace zz::testing {

struct Rgba {
  double r = 1, g = 1, b = 1, a = 1;
};
constexpr Rgba kInk{0, 0, 0, 1};
// Transparent, as most paint programs store it: black with no cover.
constexpr Rgba kClear{0, 0, 0, 0};

using Vertex = std::pair<double, double>;

// Points of an ellipse, `steps` of them, clockwise on the screen from the right.
inline std::vector<Vertex> EllipseOutline(double cx, double cy, double rx, double ry,
                                          int steps = 90) {
  std::vector<Vertex> points;
  for (int k = 0; k < steps; ++k) {
    const double a = 2 * 3.14159265358979 * k / steps;
    points.emplace_back(cx + rx * std::cos(a), cy + ry * std::sin(a));
  }
  return points;
}

class Canvas {
 public:
  Canvas(int width, int height, Rgba paper) : width_(width), height_(height) {
    pixels_.assign(static_cast<size_t>(width * height), paper);
  }
  int width() const { return width_; }
  int height() const { return height_; }
  Rgba& at(int x, int y) { return pixels_[static_cast<size_t>(y * width_ + x)]; }
  const Rgba& at(int x, int y) const { return pixels_[static_cast<size_t>(y * width_ + x)]; }

  // A line `pen` pixels wide through the points, its edges smoothed; closed back to the first.
  void Stroke(const std::vector<Vertex>& points, bool closed, double pen, Rgba colour) {
    const size_t n = points.size();
    const size_t segments = closed ? n : n - 1;
    std::vector<double> cover(pixels_.size(), 0.0);
    for (size_t s = 0; s < segments; ++s) {
      const Vertex& a = points[s];
      const Vertex& b = points[(s + 1) % n];
      const int x1 = std::max(0, static_cast<int>(std::min(a.first, b.first) - pen));
      const int x2 = std::min(width_ - 1, static_cast<int>(std::max(a.first, b.first) + pen));
      const int y1 = std::max(0, static_cast<int>(std::min(a.second, b.second) - pen));
      const int y2 = std::min(height_ - 1, static_cast<int>(std::max(a.second, b.second) + pen));
      const double vx = b.first - a.first, vy = b.second - a.second;
      const double len2 = std::max(1e-9, vx * vx + vy * vy);
      for (int y = y1; y <= y2; ++y) {
        for (int x = x1; x <= x2; ++x) {
          const double px = x + 0.5, py = y + 0.5;
          const double t =
              std::clamp(((px - a.first) * vx + (py - a.second) * vy) / len2, 0.0, 1.0);
          const double d = std::hypot(px - a.first - t * vx, py - a.second - t * vy);
          double& c = cover[static_cast<size_t>(y * width_ + x)];
          c = std::max(c, std::clamp(pen / 2 - d + 0.5, 0.0, 1.0));
        }
      }
    }
    for (size_t k = 0; k < pixels_.size(); ++k) Over(pixels_[k], colour, cover[k]);
  }

  // The polygon filled (even-odd), four samples a pixel.
  void Fill(const std::vector<Vertex>& points, Rgba colour) {
    for (int y = 0; y < height_; ++y) {
      for (int x = 0; x < width_; ++x) {
        int in = 0;
        for (const double sy : {0.25, 0.75}) {
          for (const double sx : {0.25, 0.75}) in += Inside(points, x + sx, y + sy);
        }
        if (in > 0) Over(at(x, y), colour, in / 4.0);
      }
    }
  }

  // Every pixel through `change`, given its place.
  template <typename F>
  void Each(F change) {
    for (int y = 0; y < height_; ++y) {
      for (int x = 0; x < width_; ++x) change(x, y, at(x, y));
    }
  }

  // The canvas as 8-bit red, green, blue, alpha, row by row.
  std::vector<uint8_t> Bytes() const {
    std::vector<uint8_t> out;
    out.reserve(pixels_.size() * 4);
    for (const Rgba& p : pixels_) {
      for (double v : {p.r, p.g, p.b, p.a})
        out.push_back(static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)));
    }
    return out;
  }

 private:
  static bool Inside(const std::vector<Vertex>& points, double x, double y) {
    bool inside = false;
    for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
      const Vertex& a = points[i];
      const Vertex& b = points[j];
      if ((a.second > y) != (b.second > y) &&
          x < (b.first - a.first) * (y - a.second) / (b.second - a.second) + a.first)
        inside = !inside;
    }
    return inside;
  }
  static void Over(Rgba& dst, const Rgba& src, double cover) {
    const double a = src.a * cover;
    if (a <= 0) return;
    const double out_a = a + dst.a * (1 - a);
    auto mix = [&](double s, double d) { return (s * a + d * dst.a * (1 - a)) / out_a; };
    dst = {mix(src.r, dst.r), mix(src.g, dst.g), mix(src.b, dst.b), out_a};
  }

  int width_;
  int height_;
  std::vector<Rgba> pixels_;
};

// The canvas as an SDL surface of 32-bit pixels with alpha.
inline SDL_Surface* SurfaceOf(const Canvas& canvas, std::vector<uint8_t>& bytes) {
  bytes = canvas.Bytes();
  return SDL_CreateRGBSurfaceWithFormatFrom(bytes.data(), canvas.width(), canvas.height(), 32,
                                            canvas.width() * 4, SDL_PIXELFORMAT_RGBA32);
}

inline bool SavePng(const Canvas& canvas, const std::string& path) {
  std::vector<uint8_t> bytes;
  SDL_Surface* s = SurfaceOf(canvas, bytes);
  const bool ok = s != nullptr && IMG_SavePNG(s, path.c_str()) == 0;
  SDL_FreeSurface(s);
  return ok;
}

// The canvas put on white, as 24-bit pixels: what a program saves in a file without alpha.
inline SDL_Surface* OnWhite(const Canvas& canvas) {
  std::vector<uint8_t> bytes;
  SDL_Surface* s = SurfaceOf(canvas, bytes);
  SDL_Surface* rgb =
      SDL_CreateRGBSurfaceWithFormat(0, canvas.width(), canvas.height(), 24, SDL_PIXELFORMAT_BGR24);
  if (s != nullptr && rgb != nullptr) {
    SDL_FillRect(rgb, nullptr, SDL_MapRGB(rgb->format, 255, 255, 255));
    SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_BLEND);
    SDL_BlitSurface(s, nullptr, rgb, nullptr);
  }
  SDL_FreeSurface(s);
  return rgb;
}

inline bool SaveJpeg(const Canvas& canvas, const std::string& path, int quality) {
  SDL_Surface* rgb = OnWhite(canvas);
  const bool ok = rgb != nullptr && IMG_SaveJPG(rgb, path.c_str(), quality) == 0;
  SDL_FreeSurface(rgb);
  return ok;
}

inline bool SaveBmp(const Canvas& canvas, const std::string& path) {
  SDL_Surface* rgb = OnWhite(canvas);
  const bool ok = rgb != nullptr && SDL_SaveBMP(rgb, path.c_str()) == 0;
  SDL_FreeSurface(rgb);
  return ok;
}

// A lossless WebP with alpha.
inline bool SaveWebp(const Canvas& canvas, const std::string& path) {
  const std::vector<uint8_t> bytes = canvas.Bytes();
  uint8_t* out = nullptr;
  const size_t size = WebPEncodeLosslessRGBA(bytes.data(), canvas.width(), canvas.height(),
                                             canvas.width() * 4, &out);
  bool ok = size > 0;
  if (ok) {
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(out), static_cast<std::streamsize>(size));
    ok = static_cast<bool>(f);
  }
  WebPFree(out);
  return ok;
}

// A GIF of 128 greys, the nearly transparent pixels transparent (colour 127). Its codes are
// all 8 bits: each pixel one code, the table cleared before it grows past them.
inline bool SaveGif(const Canvas& canvas, const std::string& path) {
  std::vector<uint8_t> out = {'G', 'I', 'F', '8', '9', 'a'};
  auto word = [&](int v) {
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>(v >> 8));
  };
  word(canvas.width());
  word(canvas.height());
  out.insert(out.end(), {0xF6, 0, 0});  // a table of 128 colours
  for (int k = 0; k < 128; ++k) {
    const uint8_t v = static_cast<uint8_t>(k * 255 / 126);
    out.insert(out.end(), {v, v, v});
  }
  out.insert(out.end(), {0x21, 0xF9, 4, 1, 0, 0, 127, 0});  // colour 127 is transparent
  out.push_back(0x2C);
  word(0);
  word(0);
  word(canvas.width());
  word(canvas.height());
  out.push_back(0);
  out.push_back(7);  // the least code size: codes of 8 bits
  std::vector<uint8_t> codes;
  int since_clear = 0;
  for (int y = 0; y < canvas.height(); ++y) {
    for (int x = 0; x < canvas.width(); ++x) {
      if (since_clear == 0) codes.push_back(128);
      const Rgba& p = canvas.at(x, y);
      const double grey = (0.299 * p.r + 0.587 * p.g + 0.114 * p.b) * p.a + (1 - p.a);
      codes.push_back(p.a < 0.05 ? 127 : static_cast<uint8_t>(std::lround(grey * 126)));
      since_clear = (since_clear + 1) % 120;
    }
  }
  codes.push_back(129);  // the end
  for (size_t k = 0; k < codes.size(); k += 255) {
    const size_t n = std::min<size_t>(255, codes.size() - k);
    out.push_back(static_cast<uint8_t>(n));
    out.insert(out.end(), codes.begin() + static_cast<std::ptrdiff_t>(k),
               codes.begin() + static_cast<std::ptrdiff_t>(k + n));
  }
  out.push_back(0);
  out.push_back(0x3B);
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
  return static_cast<bool>(f);
}

// ---- the drawings ----

// A house with a roof wider than its walls (the eaves make notches), a door and a window:
// black lines on a transparent background, 600 x 450.
inline Canvas HouseDrawing() {
  Canvas c(600, 450, kClear);
  c.Stroke({{80, 200}, {300, 50}, {520, 200}}, true, 6, kInk);                 // the roof
  c.Stroke({{140, 200}, {140, 410}, {460, 410}, {460, 200}}, false, 6, kInk);  // the walls
  c.Stroke({{260, 410}, {260, 300}, {340, 300}, {340, 410}}, false, 5, kInk);  // the door
  c.Stroke({{170, 240}, {240, 240}, {240, 290}, {170, 290}}, true, 4, kInk);   // a window
  return c;
}

// A comb-like crown: five teeth with deep notches between them, one notch only 6 pixels wide.
inline Canvas CrownDrawing() {
  Canvas c(640, 480, {1, 1, 1, 1});
  std::vector<Vertex> outline = {{60, 420}, {60, 80}};
  const double teeth[][2] = {{60, 130}, {170, 240}, {246, 330}, {370, 470}, {510, 580}};
  for (size_t k = 0; k < 5; ++k) {
    const double x1 = teeth[k][0], x2 = teeth[k][1];
    if (k > 0) outline.emplace_back(x1, 80 + 10 * k);
    outline.emplace_back(x1, 60);
    outline.emplace_back((x1 + x2) / 2, 30);
    outline.emplace_back(x2, 60);
    if (k < 4) outline.emplace_back(x2, 80 + 10 * k + 150);
    if (k < 4) outline.emplace_back(teeth[k + 1][0], 80 + 10 * k + 150);
  }
  outline.emplace_back(580, 420);
  c.Stroke(outline, true, 4, kInk);
  c.Stroke(EllipseOutline(320, 340, 40, 30), true, 4, kInk);  // a jewel
  return c;
}

// A cat's head with pointed ears, eyes and whiskers, as an SVG that a program saves, on a
// transparent background.
inline std::string CatSvg() {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"300\" height=\"240\" "
         "viewBox=\"0 0 300 240\">\n"
         "  <g fill=\"none\" stroke=\"#000\" stroke-width=\"4\" stroke-linejoin=\"round\">\n"
         "    <path d=\"M 70 90 L 60 20 L 120 62 Q 150 54 180 62 L 240 20 L 230 90 "
         "C 262 130 250 210 150 220 C 50 210 38 130 70 90 Z\"/>\n"
         "    <circle cx=\"115\" cy=\"120\" r=\"14\"/>\n"
         "    <circle cx=\"185\" cy=\"120\" r=\"14\"/>\n"
         "    <path d=\"M 140 160 L 160 160 L 150 172 Z\"/>\n"
         "    <path d=\"M 120 170 L 70 160 M 120 178 L 72 186\"/>\n"
         "  </g>\n"
         "</svg>\n";
}

// A fish (its tail makes a notch) drawn with a felt pen on grey paper, photographed: a soft
// shadow across the lower right (the paper from light grey to darker than mid grey), dust,
// grain, JPEG blocks, and the page turned by 3 degrees; 1400 x 1000.
inline Canvas FishPhoto() {
  Canvas drawing(1400, 1000, kClear);
  // The body, where the pen skipped: a gap of about 12 pixels at the bottom.
  const std::vector<Vertex> round = EllipseOutline(640, 500, 420, 250, 240);
  std::vector<Vertex> body;
  for (size_t k = 63; k <= 60 + round.size(); ++k) body.push_back(round[k % round.size()]);
  drawing.Stroke(body, false, 9, kInk);
  drawing.Stroke({{1040, 460}, {1290, 250}, {1250, 500}, {1290, 760}, {1040, 560}}, false, 9,
                 kInk);                                                  // the tail
  drawing.Stroke(EllipseOutline(420, 440, 36, 36), true, 8, kInk);       // the eye
  drawing.Stroke({{620, 300}, {700, 500}, {620, 700}}, false, 8, kInk);  // the gill
  // Dust on the page: specks up to 5 pixels across.
  std::mt19937 random(7);
  std::uniform_real_distribution<double> anywhere(0, 1);
  for (int k = 0; k < 300; ++k) {
    const double x = 20 + 1360 * anywhere(random), y = 20 + 960 * anywhere(random);
    drawing.Stroke({{x, y}, {x + 1, y}}, false, 1 + 3 * anywhere(random), kInk);
  }
  Canvas photo(1400, 1000, {1, 1, 1, 1});
  std::normal_distribution<double> grain(0, 0.035);
  const double turn = 3 * 3.14159265358979 / 180;
  photo.Each([&](int x, int y, Rgba& p) {
    // The page, turned about its middle: where this pixel of the photo lies on it.
    const double dx = x - 700, dy = y - 500;
    const int sx = static_cast<int>(std::lround(700 + dx * std::cos(turn) + dy * std::sin(turn)));
    const int sy = static_cast<int>(std::lround(500 - dx * std::sin(turn) + dy * std::cos(turn)));
    const double t = std::clamp((x + y - 1000) / 700.0, 0.0, 1.0);
    const double light = 0.9 - 0.48 * t * t * (3 - 2 * t);
    double ink = 0;
    if (sx >= 0 && sy >= 0 && sx < 1400 && sy < 1000) ink = drawing.at(sx, sy).a;
    const double v = light * (1 - 0.8 * ink) + grain(random);
    p = {v, v * 0.98, v * 0.93, 1};
  });
  return photo;
}

// Flat-coloured clip art, no black lines, light colours that no threshold would take for
// lines: a yellow duck with an orange wing and beak and a black eye, on white.
inline Canvas DuckClipArt() {
  const Rgba yellow{1, 0.85, 0.2, 1};
  const Rgba orange{0.95, 0.6, 0.1, 1};
  Canvas c(600, 450, {1, 1, 1, 1});
  c.Fill({{120, 260}, {60, 170}, {170, 230}}, yellow);     // the tail
  c.Fill(EllipseOutline(290, 300, 200, 115), yellow);      // the body
  c.Fill(EllipseOutline(430, 150, 80, 80), yellow);        // the head
  c.Fill({{495, 135}, {580, 160}, {495, 185}}, orange);    // the beak
  c.Fill(EllipseOutline(260, 290, 110, 55), orange);       // the wing
  c.Fill(EllipseOutline(450, 128, 11, 11), {0, 0, 0, 1});  // the eye
  return c;
}

// A scene: a barn (the largest closed part), a sun with rays in the corner and a tree, apart.
inline Canvas FarmScene() {
  Canvas c(800, 500, {1, 1, 1, 1});
  c.Stroke({{200, 460}, {200, 250}, {330, 150}, {460, 250}, {460, 460}}, true, 5, kInk);
  c.Stroke({{290, 460}, {290, 350}, {370, 350}, {370, 460}}, false, 5, kInk);
  c.Stroke(EllipseOutline(660, 100, 50, 50), true, 5, kInk);
  for (int k = 0; k < 8; ++k) {
    const double a = 2 * 3.14159265358979 * k / 8;
    c.Stroke({{660 + 62 * std::cos(a), 100 + 62 * std::sin(a)},
              {660 + 90 * std::cos(a), 100 + 90 * std::sin(a)}},
             false, 5, kInk);
  }
  c.Stroke(EllipseOutline(640, 330, 60, 70), true, 5, kInk);
  c.Stroke({{630, 400}, {630, 470}, {650, 470}, {650, 400}}, false, 5, kInk);
  c.Stroke({{40, 470}, {170, 470}}, false, 4, kInk);  // a stroke of grass
  return c;
}

// Scribbles with no closed part: a zigzag, an arc and a wave.
inline Canvas Scribbles() {
  Canvas c(600, 400, {1, 1, 1, 1});
  c.Stroke({{40, 300}, {100, 100}, {160, 300}, {220, 100}, {280, 300}}, false, 5, kInk);
  std::vector<Vertex> arc;
  for (int k = 0; k <= 40; ++k) {
    const double a = 3.14159265358979 * (0.2 + 1.5 * k / 40);
    arc.emplace_back(440 + 100 * std::cos(a), 160 + 100 * std::sin(a));
  }
  c.Stroke(arc, false, 5, kInk);
  std::vector<Vertex> wave;
  for (int x = 40; x <= 560; x += 10) wave.emplace_back(x, 360 + 20 * std::sin(x / 30.0));
  c.Stroke(wave, false, 4, kInk);
  return c;
}

// A star of `points` points, from `outer` to `inner` pixels round the middle of 640 x 480:
// with many points its outline needs many dots.
inline Canvas StarDrawing(int points, double outer, double inner) {
  Canvas c(640, 480, {1, 1, 1, 1});
  std::vector<Vertex> outline;
  for (int k = 0; k < 2 * points; ++k) {
    const double a = 3.14159265358979 * k / points;
    const double r = k % 2 == 0 ? outer : inner;
    outline.emplace_back(320 + r * std::sin(a), 240 - r * std::cos(a));
  }
  c.Stroke(outline, true, 4, kInk);
  return c;
}

// A sheep drawn at the size of the picture (504 x 336, not scaled): a round body on four thin
// legs and with a thin tail, each narrower than dots can be apart.
inline Canvas SheepDrawing() {
  Canvas c(504, 336, {1, 1, 1, 1});
  c.Stroke(EllipseOutline(252, 150, 180, 110), true, 3, kInk);
  for (double x : {150.0, 190.0, 310.0, 350.0}) c.Stroke({{x, 255}, {x, 320}}, false, 3, kInk);
  c.Stroke({{430, 130}, {470, 100}}, false, 3, kInk);         // the tail
  c.Stroke(EllipseOutline(140, 110, 14, 14), true, 3, kInk);  // an eye
  return c;
}

// A face drawn at the size of the picture (504 x 336, not scaled), whose outline the pen left
// open by `gap` pixels at its right, at (402, 168); two closed eyes inside.
inline Canvas OpenFaceDrawing(double gap) {
  Canvas c(504, 336, {1, 1, 1, 1});
  // The round ends of the pen reach 2 pixels past the points.
  const double half = std::asin((gap + 4) / 2 / 130);
  std::vector<Vertex> outline;
  for (int k = 0; k <= 200; ++k) {
    const double a = half + (2 * 3.14159265358979 - 2 * half) * k / 200;
    outline.emplace_back(252 + 150 * std::cos(a), 168 + 130 * std::sin(a));
  }
  c.Stroke(outline, false, 4, kInk);
  c.Stroke(EllipseOutline(200, 130, 18, 18), true, 4, kInk);
  c.Stroke(EllipseOutline(300, 130, 18, 18), true, 4, kInk);
  return c;
}

// A scene, 800 x 500: a face whose outline is open by 30 pixels at its bottom, at (250, 410),
// beside a closed ball.
inline Canvas OpenFaceAndBall() {
  Canvas c(800, 500, {1, 1, 1, 1});
  std::vector<Vertex> outline;
  const double half = std::asin((15.0 + 2.5) / 170);
  for (int k = 0; k <= 200; ++k) {
    const double a = 3.14159265358979 / 2 + half + (2 * 3.14159265358979 - 2 * half) * k / 200;
    outline.emplace_back(250 + 170 * std::cos(a), 250 + 160 * std::sin(a));
  }
  c.Stroke(outline, false, 5, kInk);
  c.Stroke(EllipseOutline(620, 300, 90, 90), true, 5, kInk);
  return c;
}
}  // namespace zz::testing

#endif  // ZZ_TESTS_SCENARIO_DRAWING_FIXTURES_H
