/*
 * Encodes a one-bit page as a PNG held in memory. WritePng passes libpng its output vector as the
 * I/O pointer, and the write callback appends each chunk libpng produces to it. Errors return
 * through setjmp to a single cleanup branch.
 */
#include "desktop/printout_png.h"

#include <png.h>

#include <csetjmp>

#include "desktop/png_handlers.h"

namespace zz::printing {
namespace {

void OnPngWrite(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// Nothing to flush in memory, but a null callback would make libpng use its default one, which
// expects a FILE.
void OnPngFlush(png_structp) {}

}  // namespace

bool WritePng(const PrintedPage& page, std::vector<uint8_t>& out, std::string& error) {
  if (page.width <= 0 || page.height <= 0) {
    error = "the sheet is empty";
    return false;
  }
  out.clear();
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, OnPngError, OnPngWarning);
  if (png == nullptr) {
    error = "out of memory";
    return false;
  }
  png_infop info = png_create_info_struct(png);
  // A libpng error in any later call jumps back here, so the write struct is freed on that path
  // too.
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    if (error.empty()) error = "cannot make the PNG";
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &out, OnPngWrite, OnPngFlush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(page.width),
               static_cast<png_uint_32>(page.height), 1, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // PNG stores density per metre: 360 dots per inch gives 14173 after rounding.
  const png_uint_32 per_metre = static_cast<png_uint_32>(kPageDpi / 0.0254 + 0.5);
  png_set_pHYs(png, info, per_metre, per_metre, PNG_RESOLUTION_METER);
  png_write_info(png, info);
  // Grey 0 is black: ink bits are turned over on the way out.
  png_set_invert_mono(png);
  for (int y = 0; y < page.height; ++y) {
    png_write_row(png,
                  page.bits.data() + static_cast<size_t>(y) * static_cast<size_t>(page.stride));
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace zz::printing
