// libpng's error and warning handlers, shared by the game's PNG readers and writers.
#ifndef ZZ_DESKTOP_PNG_HANDLERS_H
#define ZZ_DESKTOP_PNG_HANDLERS_H

#include <png.h>

#include <string>

namespace zz {

// The error's text goes to the std::string given to libpng as its error pointer, and the call
// ends by the jump set up with setjmp(png_jmpbuf(png)).
inline void OnPngError(png_structp png, png_const_charp message) {
  auto* error = static_cast<std::string*>(png_get_error_ptr(png));
  if (error != nullptr) *error = message;
  png_longjmp(png, 1);
}

// Warnings (an unknown chunk, a colour profile the game has no use for) change nothing it reads
// or writes.
inline void OnPngWarning(png_structp, png_const_charp) {}

}  // namespace zz

#endif  // ZZ_DESKTOP_PNG_HANDLERS_H
