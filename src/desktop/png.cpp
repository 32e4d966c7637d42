/*
 * Converts between an in-memory image of one colour index per pixel and PNG files, using libpng.
 * Both directions check their input first, then set a jump point with setjmp; a libpng error runs
 * OnPngError, which fills the caller's error text and jumps back there to free the libpng structs
 * and return false. Reading picks its transformations by the file's colour type, loads the whole
 * image, then turns each pixel into an index. The caller's image is assigned only after decoding
 * succeeds, so a failed read leaves it as it was.
 */
#include "desktop/png.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <limits>
#include <memory>

#include "desktop/png_handlers.h"

namespace zz {

namespace {

// Larger images are refused rather than read into memory.
constexpr png_uint_32 kMaxSide = 16384;

struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f != nullptr) std::fclose(f);
  }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Compares by the sum of squared channel differences. For 0x808080, 0x555555 scores 3 * 43 * 43 =
// 5547 and 0xAAAAAA scores 3 * 42 * 42 = 5292, so the latter wins. On a tie the lower index stays,
// as only a strictly smaller distance replaces it.
int NearestColour(uint32_t rgb, const std::array<uint32_t, 16>& palette) {
  int best = 0;
  int64_t best_distance = std::numeric_limits<int64_t>::max();
  for (int i = 0; i < 16; ++i) {
    const int dr =
        static_cast<int>((rgb >> 16) & 0xff) - static_cast<int>((palette[i] >> 16) & 0xff);
    const int dg = static_cast<int>((rgb >> 8) & 0xff) - static_cast<int>((palette[i] >> 8) & 0xff);
    const int db = static_cast<int>(rgb & 0xff) - static_cast<int>(palette[i] & 0xff);
    const int64_t distance = int64_t{dr} * dr + int64_t{dg} * dg + int64_t{db} * db;
    if (distance < best_distance) {
      best_distance = distance;
      best = i;
    }
  }
  return best;
}

}  // namespace

bool WriteIndexedPng(const std::string& path, const IndexedImage& image, std::string& error) {
  // This has to precede fopen, because mode "wb" empties an existing file. Testing the sign first
  // also keeps a negative side from becoming a huge size_t.
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height)) {
    error = "image size does not match its pixels";
    return false;
  }
  File file(std::fopen(path.c_str(), "wb"));
  if (!file) {
    error = "cannot create " + path;
    return false;
  }
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, OnPngError, OnPngWarning);
  if (png == nullptr) {
    error = "out of memory";
    return false;
  }
  png_infop info = png_create_info_struct(png);
  png_color colours[16];
  for (int i = 0; i < 16; ++i) {
    colours[i].red = static_cast<png_byte>((image.palette[i] >> 16) & 0xff);
    colours[i].green = static_cast<png_byte>((image.palette[i] >> 8) & 0xff);
    colours[i].blue = static_cast<png_byte>(image.palette[i] & 0xff);
  }
  // Made before setjmp, since a jump back past its construction would skip its destructor.
  std::vector<uint8_t> row(static_cast<size_t>(image.width));
  // setjmp gives 0 on the direct pass and 1 when a later libpng call fails. A message already left
  // by OnPngError is kept; the general one only fills an empty text.
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    if (error.empty()) error = "cannot write " + path;
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file.get());
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
               static_cast<png_uint_32>(image.height), 8, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, colours, 16);
  png_write_info(png, info);
  for (int y = 0; y < image.height; ++y) {
    const uint8_t* src = image.pixels.data() + static_cast<size_t>(y) * image.width;
    // Indices beyond the 16 colours would make an unreadable file; they are kept within them.
    for (int x = 0; x < image.width; ++x) row[x] = src[x] & 0x0f;
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Buffered bytes may only meet a full disk here, and FileCloser ignores what fclose returns, so
  // the flush is checked while failure can still be reported.
  if (std::fflush(file.get()) != 0 || std::ferror(file.get())) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}

bool ReadIndexedPng(const std::string& path, const std::array<uint32_t, 16>& palette,
                    IndexedImage& image, std::string& error) {
  File file(std::fopen(path.c_str(), "rb"));
  if (!file) {
    error = "cannot open " + path;
    return false;
  }
  png_byte signature[8];
  if (std::fread(signature, 1, 8, file.get()) != 8 || png_sig_cmp(signature, 0, 8) != 0) {
    error = path + " is not a PNG image";
    return false;
  }
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, OnPngError, OnPngWarning);
  if (png == nullptr) {
    error = "out of memory";
    return false;
  }
  png_infop info = png_create_info_struct(png);
  // Everything that lives across the jump is made before it.
  std::vector<uint8_t> pixels;
  std::vector<uint8_t> raw;
  std::vector<png_bytep> rows;
  std::array<uint32_t, 16> file_palette{};
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    if (error.empty()) error = "cannot read " + path;
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_init_io(png, file.get());
  // The signature check has already consumed these 8 bytes, so libpng must not look for them
  // again.
  png_set_sig_bytes(png, 8);
  // Set before png_read_info so that an oversized header fails there, ahead of the large
  // allocations below. A side of exactly 16384 is accepted.
  png_set_user_limits(png, kMaxSide, kMaxSide);
  png_read_info(png, info);
  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  const int colour_type = png_get_color_type(png, info);
  const int bit_depth = png_get_bit_depth(png, info);
  const bool indexed = colour_type == PNG_COLOR_TYPE_PALETTE;

  // Palette entries, as RGB, of an indexed file; indices above 15 are matched to `palette`.
  std::array<int, 256> index_map{};
  if (indexed) {
    png_colorp colours = nullptr;
    int count = 0;
    png_get_PLTE(png, info, &colours, &count);
    for (int i = 0; i < 256; ++i) {
      uint32_t rgb = 0;
      if (i < count) {
        rgb =
            (uint32_t{colours[i].red} << 16) | (uint32_t{colours[i].green} << 8) | colours[i].blue;
      }
      if (i < 16) file_palette[i] = rgb;
      index_map[i] = i < 16 ? i : NearestColour(rgb, palette);
    }
    // Spreads packed indices to one byte each without scaling them: five 4-bit pixels go from 3
    // bytes to 5.
    if (bit_depth < 8) png_set_packing(png);
  } else {
    if (bit_depth == 16) png_set_strip_16(png);
    if (colour_type == PNG_COLOR_TYPE_GRAY || colour_type == PNG_COLOR_TYPE_GRAY_ALPHA) {
      png_set_gray_to_rgb(png);
      if (bit_depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    }
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    // Alpha is dropped, not blended, so a transparent pixel is matched by its stored colour.
    png_set_strip_alpha(png);
  }
  png_set_interlace_handling(png);
  // Must follow the transformation settings: only then does png_get_rowbytes give the size of the
  // converted rows.
  png_read_update_info(png, info);
  const size_t row_bytes = png_get_rowbytes(png, info);
  const size_t channels = indexed ? 1 : 3;
  if (row_bytes < static_cast<size_t>(width) * channels) {
    error = path + " has an unexpected pixel layout";
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  // The whole image is read at once so that interlaced files work too.
  raw.resize(row_bytes * height);
  rows.resize(height);
  // These pointers lead into raw, which must not be resized until the conversion below is
  // finished.
  for (png_uint_32 y = 0; y < height; ++y) rows[y] = raw.data() + y * row_bytes;
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);

  pixels.resize(static_cast<size_t>(width) * height);
  for (png_uint_32 y = 0; y < height; ++y) {
    const uint8_t* src = rows[y];
    uint8_t* dst = pixels.data() + static_cast<size_t>(y) * width;
    if (indexed) {
      for (png_uint_32 x = 0; x < width; ++x) dst[x] = static_cast<uint8_t>(index_map[src[x]]);
    } else {
      for (png_uint_32 x = 0; x < width; ++x) {
        const uint8_t* p = src + x * 3;
        const uint32_t rgb = (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
        dst[x] = static_cast<uint8_t>(NearestColour(rgb, palette));
      }
    }
  }
  image.width = static_cast<int>(width);
  image.height = static_cast<int>(height);
  image.pixels = std::move(pixels);
  image.palette = indexed ? file_palette : palette;
  return true;
}

}  // namespace zz
