// Reading a drawing a family has: PNG (with or without transparency), JPEG, GIF, BMP, WebP or
// SVG. Every pixel is put on white paper, so a transparent background reads as white and a
// half-transparent line as a lighter one.
//
// A drawing costs no more memory than its picture needs:
//  - the size its file declares is read before any pixel is decoded, and a drawing of more
//    than 64 million pixels is refused at once, however small its file;
//  - an SVG is refused when its file, or the count of its elements and points, is more than a
//    drawing needs, before it is drawn;
//  - a large drawing is read smaller, a whole number of times each way, each pixel the mean of
//    a square of the drawing's, as its rows come: a JPEG photo is decoded at an eighth, a
//    quarter, ... of its size by the JPEG library itself, the other kinds a few rows at a time.
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cctype>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

// After <cstdio>: the JPEG library's header uses FILE.
#include <jpeglib.h>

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

struct FileClose {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using CFile = std::unique_ptr<std::FILE, FileClose>;

// An SVG has no pixels of its own: it is drawn this large (keeping its shape), twice the
// picture area, so that its lines stay smooth when it is scaled down.
constexpr int kSvgWidth = 1008;
constexpr int kSvgHeight = 672;
// Larger drawings are refused rather than read into memory.
constexpr long kMostPixels = 64L * 1000 * 1000;
// What an SVG may cost: the largest file, and the most elements and points (pairs of numbers
// in its paths, lines and polygons) it may hold. A drawing of a few thousand strokes is drawn in
// a few seconds; one of tens of thousands could take minutes and hundreds of megabytes.
constexpr long kMostSvgBytes = 4L * 1024 * 1024;
constexpr long kMostSvgItems = 20000;

enum class Kind { kPng, kJpeg, kGif, kBmp, kWebp, kSvg, kOther };

Kind KindOf(SDL_RWops* rw) {
  if (IMG_isPNG(rw)) return Kind::kPng;
  if (IMG_isJPG(rw)) return Kind::kJpeg;
  if (IMG_isGIF(rw)) return Kind::kGif;
  if (IMG_isBMP(rw)) return Kind::kBmp;
  if (IMG_isWEBP(rw)) return Kind::kWebp;
  if (IMG_isSVG(rw)) return Kind::kSvg;
  return Kind::kOther;
}

bool ReadAt(SDL_RWops* rw, Sint64 offset, uint8_t* bytes, size_t count) {
  return SDL_RWseek(rw, offset, RW_SEEK_SET) == offset && SDL_RWread(rw, bytes, 1, count) == count;
}

long Le16(const uint8_t* b) {
  return b[0] | b[1] << 8;
}
long Le24(const uint8_t* b) {
  return Le16(b) | static_cast<long>(b[2]) << 16;
}
long Le32(const uint8_t* b) {
  return Le24(b) | static_cast<long>(b[3]) << 24;
}
long Be32(const uint8_t* b) {
  return static_cast<long>(b[0]) << 24 | b[1] << 16 | b[2] << 8 | b[3];
}

// The size a PNG, GIF, BMP or WebP header declares, read before any pixel; false when the
// header is cut short (the image library then says what is wrong). A GIF gives the larger of
// its screen and its first image, which is the one read.
bool DeclaredSize(SDL_RWops* rw, Kind kind, long& width, long& height) {
  uint8_t b[32];
  switch (kind) {
    case Kind::kPng:
      if (!ReadAt(rw, 12, b, 12) || std::string(b, b + 4) != "IHDR") return false;
      width = Be32(b + 4);
      height = Be32(b + 8);
      return true;
    case Kind::kGif: {
      if (!ReadAt(rw, 0, b, 13)) return false;
      width = Le16(b + 6);
      height = Le16(b + 8);
      Sint64 at = 13 + ((b[10] & 0x80) ? 3 << ((b[10] & 7) + 1) : 0);
      // Extensions are passed over to the first image.
      while (ReadAt(rw, at, b, 1) && b[0] == 0x21) {
        at += 2;
        while (ReadAt(rw, at, b, 1) && b[0] != 0) at += 1 + b[0];
        at += 1;
      }
      if (ReadAt(rw, at, b, 10) && b[0] == 0x2C) {
        width = std::max(width, Le16(b + 5));
        height = std::max(height, Le16(b + 7));
      }
      return true;
    }
    case Kind::kBmp:
      if (!ReadAt(rw, 14, b, 12)) return false;
      if (Le32(b) == 12) {
        width = Le16(b + 4);
        height = Le16(b + 6);
      } else {
        width = static_cast<int32_t>(Le32(b + 4));
        // A negative height is a picture stored from the top.
        height = std::labs(static_cast<int32_t>(Le32(b + 8)));
      }
      return true;
    case Kind::kWebp:
      if (!ReadAt(rw, 12, b, 18)) return false;
      if (std::string(b, b + 4) == "VP8X") {
        width = 1 + Le24(b + 12);
        height = 1 + Le24(b + 15);
      } else if (std::string(b, b + 4) == "VP8L") {
        const long bits = Le32(b + 9);
        width = 1 + (bits & 0x3FFF);
        height = 1 + ((bits >> 14) & 0x3FFF);
      } else if (std::string(b, b + 4) == "VP8 ") {
        width = Le16(b + 14) & 0x3FFF;
        height = Le16(b + 16) & 0x3FFF;
      } else {
        return false;
      }
      return true;
    default:
      return false;
  }
}

bool SizeRefused(long width, long height, std::string& error) {
  if (width >= 1 && height >= 1 && width * height <= kMostPixels) return false;
  error = "its size, " + std::to_string(width) + " x " + std::to_string(height) +
          ", is not that of a drawing (at most 64 million pixels)";
  return true;
}

// The elements of an SVG and the points of its paths, lines and polygons: every pair of numbers
// inside a tag counts as one point, however the path writes it.
long SvgItems(const std::string& text) {
  long elements = 0;
  long numbers = 0;
  bool in_tag = false;
  bool in_number = false;
  for (size_t k = 0; k < text.size(); ++k) {
    const char c = text[k];
    if (c == '<') {
      in_tag = k + 1 < text.size() && std::isalpha(static_cast<unsigned char>(text[k + 1]));
      if (in_tag) ++elements;
    } else if (c == '>') {
      in_tag = false;
    }
    const bool digit = c >= '0' && c <= '9';
    if (in_tag && digit && !in_number) ++numbers;
    in_number = digit || (in_number && c == '.');
  }
  return elements + numbers / 2;
}

// Makes the drawing `factor` times smaller each way as its rows come (0xRRGGBB on white), each
// pixel the mean of a square of the drawing's; the few pixels past a whole square at the right
// and bottom edges are dropped.
class Reducer {
 public:
  Reducer(int width, int height, int factor, RgbImage& out)
      : width_(width), factor_(factor), out_(out) {
    out_.width = std::max(1, width / factor);
    out_.height = std::max(1, height / factor);
    out_.rgb.assign(static_cast<size_t>(out_.width) * static_cast<size_t>(out_.height), 0);
    sum_.assign(3 * static_cast<size_t>(out_.width), 0);
  }

  void AddRow(const uint32_t* rgb) {
    const int y = row_ / factor_;
    ++row_;
    if (y >= out_.height) return;
    for (int x = 0; x < out_.width; ++x) {
      uint32_t* s = &sum_[3 * static_cast<size_t>(x)];
      const int end = std::min(width_, (x + 1) * factor_);
      for (int sx = x * factor_; sx < end; ++sx) {
        s[0] += (rgb[sx] >> 16) & 0xFF;
        s[1] += (rgb[sx] >> 8) & 0xFF;
        s[2] += rgb[sx] & 0xFF;
      }
    }
    ++rows_in_sum_;
    if (rows_in_sum_ == factor_) Emit(y);
  }

  // A drawing shorter than the factor still gives its one row.
  void Finish() {
    if (rows_in_sum_ > 0 && row_ / factor_ == 0) Emit(0);
  }

 private:
  void Emit(int y) {
    for (int x = 0; x < out_.width; ++x) {
      uint32_t* s = &sum_[3 * static_cast<size_t>(x)];
      const int columns = std::min(width_, (x + 1) * factor_) - x * factor_;
      const uint32_t n = static_cast<uint32_t>(columns * rows_in_sum_);
      out_.rgb[static_cast<size_t>(y) * static_cast<size_t>(out_.width) + static_cast<size_t>(x)] =
          (s[0] / n) << 16 | (s[1] / n) << 8 | s[2] / n;
      s[0] = s[1] = s[2] = 0;
    }
    rows_in_sum_ = 0;
  }

  int width_;
  int factor_;
  RgbImage& out_;
  std::vector<uint32_t> sum_;  // red, green and blue of each pixel of the row being made
  int row_ = 0;
  int rows_in_sum_ = 0;
};

// How many times smaller each way a drawing is read to fit `largest_side` (0: as it is).
int FactorFor(long width, long height, int largest_side) {
  if (largest_side <= 0) return 1;
  return static_cast<int>(
      std::max(1L, (std::max(width, height) + largest_side - 1) / largest_side));
}

// A JPEG library error ends the decoding through this, with the library's message.
struct JpegErrors {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void JpegFail(j_common_ptr info) {
  JpegErrors* errors = reinterpret_cast<JpegErrors*>(info->err);
  (*info->err->format_message)(info, errors->message);
  std::longjmp(errors->jump, 1);
}

void JpegQuiet(j_common_ptr) {}  // damaged data that still decodes is read without a word

// Called by DecodeJpeg with the size the file declares, then with the size the rows come at, and
// with each row.
class JpegRows {
 public:
  virtual ~JpegRows() = default;
  virtual bool Declared(long width, long height) = 0;  // false refuses the drawing
  virtual int ScaleEighths(long width, long height) = 0;
  virtual void Begin(int width, int height) = 0;
  virtual void Row(const uint8_t* samples, int components) = 0;
};

// The JPEG library's part: only plain values live here, so that a library error, which jumps
// back to the start, leaves nothing behind.
int DecodeJpeg(jpeg_decompress_struct& info, JpegErrors& errors, JpegRows& rows) {
  if (setjmp(errors.jump) != 0) return -1;
  jpeg_read_header(&info, TRUE);
  if (!rows.Declared(info.image_width, info.image_height)) return 1;
  info.scale_num = static_cast<unsigned>(rows.ScaleEighths(info.image_width, info.image_height));
  info.scale_denom = 8;
  // Grey stays grey, CMYK (as Adobe's programs store it) stays CMYK: both are made RGB below.
  if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK) {
    info.out_color_space = JCS_CMYK;
  } else if (info.jpeg_color_space != JCS_GRAYSCALE) {
    info.out_color_space = JCS_RGB;
  }
  jpeg_start_decompress(&info);
  rows.Begin(static_cast<int>(info.output_width), static_cast<int>(info.output_height));
  JSAMPARRAY line = (*info.mem->alloc_sarray)(
      reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
      info.output_width * static_cast<JDIMENSION>(info.output_components), 1);
  while (info.output_scanline < info.output_height) {
    if (jpeg_read_scanlines(&info, line, 1) != 1) break;
    rows.Row(line[0], info.output_components);
  }
  jpeg_finish_decompress(&info);
  return 0;
}

class JpegReader : public JpegRows {
 public:
  JpegReader(int largest_side, RgbImage& out, std::string& error)
      : largest_side_(largest_side), out_(out), error_(error) {}

  bool Declared(long width, long height) override {
    out_.source_width = static_cast<int>(width);
    out_.source_height = static_cast<int>(height);
    return !SizeRefused(width, height, error_);
  }
  // The largest size in eighths that fits largest_side, so that little is left to average.
  int ScaleEighths(long width, long height) override {
    if (largest_side_ <= 0) return 8;
    const long side = std::max(width, height);
    for (int eighths = 8; eighths > 1; --eighths) {
      if ((side * eighths + 7) / 8 <= largest_side_) return eighths;
    }
    return 1;
  }
  void Begin(int width, int height) override {
    reducer_ =
        std::make_unique<Reducer>(width, height, FactorFor(width, height, largest_side_), out_);
    row_.resize(static_cast<size_t>(width));
  }
  void Row(const uint8_t* s, int components) override {
    for (size_t x = 0; x < row_.size(); ++x, s += components) {
      if (components == 1) {
        row_[x] = static_cast<uint32_t>(s[0]) * 0x010101u;
      } else if (components == 4) {
        // Stored inverted: the ink of C, M and Y under the key.
        const auto channel = [&](int c) {
          return static_cast<uint32_t>((s[c] * s[3] + 127) / 255);
        };
        row_[x] = channel(0) << 16 | channel(1) << 8 | channel(2);
      } else {
        row_[x] = static_cast<uint32_t>(s[0]) << 16 | static_cast<uint32_t>(s[1]) << 8 | s[2];
      }
    }
    reducer_->AddRow(row_.data());
  }
  void Finish() {
    if (reducer_) reducer_->Finish();
  }

 private:
  int largest_side_;
  RgbImage& out_;
  std::string& error_;
  std::unique_ptr<Reducer> reducer_;
  std::vector<uint32_t> row_;
};

struct JpegDecoder {
  JpegDecoder() {
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = JpegFail;
    errors.manager.output_message = JpegQuiet;
    jpeg_create_decompress(&info);
  }
  ~JpegDecoder() { jpeg_destroy_decompress(&info); }
  JpegDecoder(const JpegDecoder&) = delete;
  JpegDecoder& operator=(const JpegDecoder&) = delete;
  jpeg_decompress_struct info{};
  JpegErrors errors{};
};

bool ReadJpeg(const std::string& path, int largest_side, RgbImage& out, std::string& error) {
  CFile file(std::fopen(path.c_str(), "rb"));
  if (!file) {
    error = "cannot open it";
    return false;
  }
  JpegDecoder decoder;
  jpeg_stdio_src(&decoder.info, file.get());
  JpegReader reader(largest_side, out, error);
  const int status = DecodeJpeg(decoder.info, decoder.errors, reader);
  if (status < 0) {
    error = std::string("not a drawing that can be read (PNG, JPEG, GIF, BMP, WebP or SVG): ") +
            decoder.errors.message;
    return false;
  }
  if (status > 0) return false;
  reader.Finish();
  return true;
}

// The pixels of an image the image library decoded, on white, made smaller by `factor` a few
// rows at a time.
bool ReduceSurface(SDL_Surface* loaded, int factor, RgbImage& out, std::string& error) {
  // A palette or a colour key (as in a GIF) needs the library's conversion of the whole image
  // to become colours and transparency; an image of one byte a pixel is small enough for that.
  Surface whole;
  SDL_Surface* source = loaded;
  if (loaded->format->palette != nullptr || SDL_HasColorKey(loaded)) {
    whole.reset(SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0));
    if (!whole) {
      error = std::string("cannot convert its pixels: ") + SDL_GetError();
      return false;
    }
    source = whole.get();
  }
  if (SDL_LockSurface(source) != 0) {
    error = std::string("cannot convert its pixels: ") + SDL_GetError();
    return false;
  }
  const int w = source->w;
  Reducer reducer(w, source->h, factor, out);
  std::vector<uint8_t> rgba(4 * static_cast<size_t>(w));
  std::vector<uint32_t> row(static_cast<size_t>(w));
  bool converted = true;
  for (int y = 0; y < source->h && converted; ++y) {
    const uint8_t* from = static_cast<const uint8_t*>(source->pixels) + y * source->pitch;
    converted = SDL_ConvertPixels(w, 1, source->format->format, from, source->pitch,
                                  SDL_PIXELFORMAT_RGBA32, rgba.data(), 4 * w) == 0;
    for (int x = 0; x < w; ++x) {
      const uint8_t* p = &rgba[4 * static_cast<size_t>(x)];
      const int a = p[3];
      uint32_t rgb = 0;
      for (int c = 0; c < 3; ++c) {
        const int on_white = (p[c] * a + 255 * (255 - a) + 127) / 255;
        rgb = rgb << 8 | static_cast<uint32_t>(on_white);
      }
      row[static_cast<size_t>(x)] = rgb;
    }
    reducer.AddRow(row.data());
  }
  SDL_UnlockSurface(source);
  if (!converted) {
    error = std::string("cannot convert its pixels: ") + SDL_GetError();
    return false;
  }
  reducer.Finish();
  return true;
}

}  // namespace

bool ReadDrawing(const std::string& path, RgbImage& out, std::string& error, int largest_side) {
  RwFile file(SDL_RWFromFile(path.c_str(), "rb"));
  if (!file) {
    error = "cannot open it";
    return false;
  }
  const Kind kind = KindOf(file.get());
  if (kind == Kind::kOther) {
    error = "not a drawing that can be read (PNG, JPEG, GIF, BMP, WebP or SVG)";
    return false;
  }
  if (kind == Kind::kJpeg) {
    file.reset();
    return ReadJpeg(path, largest_side, out, error);
  }
  Surface loaded;
  if (kind == Kind::kSvg) {
    const Sint64 size = SDL_RWsize(file.get());
    if (size > kMostSvgBytes) {
      error = "an SVG of " + std::to_string(size / 1024) +
              " KB is more than a drawing needs (at most " + std::to_string(kMostSvgBytes / 1024) +
              " KB): simplify it in the drawing program, or save it as a PNG";
      return false;
    }
    std::string text(static_cast<size_t>(std::max<Sint64>(0, size)), '\0');
    if (SDL_RWseek(file.get(), 0, RW_SEEK_SET) != 0 ||
        SDL_RWread(file.get(), text.data(), 1, text.size()) != text.size()) {
      error = "cannot read it";
      return false;
    }
    const long items = SvgItems(text);
    if (items > kMostSvgItems) {
      error = "an SVG of " + std::to_string(items) +
              " elements and points is more than a drawing needs (at most " +
              std::to_string(kMostSvgItems) +
              "): simplify it in the drawing program, or save it as a PNG";
      return false;
    }
    RwFile memory(SDL_RWFromConstMem(text.data(), static_cast<int>(text.size())));
    if (memory) loaded.reset(IMG_LoadSizedSVG_RW(memory.get(), kSvgWidth, kSvgHeight));
  } else {
    long width = 0, height = 0;
    if (DeclaredSize(file.get(), kind, width, height) && SizeRefused(width, height, error))
      return false;
    SDL_RWseek(file.get(), 0, RW_SEEK_SET);
    loaded.reset(IMG_Load_RW(file.get(), 0));
  }
  if (!loaded) {
    error = std::string("not a drawing that can be read (PNG, JPEG, GIF, BMP, WebP or SVG): ") +
            IMG_GetError();
    return false;
  }
  if (SizeRefused(loaded->w, loaded->h, error)) return false;
  out.source_width = loaded->w;
  out.source_height = loaded->h;
  return ReduceSurface(loaded.get(), FactorFor(loaded->w, loaded->h, largest_side), out, error);
}

}  // namespace zz::tool
