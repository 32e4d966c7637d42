// The three character fonts of the graphics screen in code page 437 order: 256 glyphs each, one
// byte per pixel row (most significant bit leftmost), top row first. Made by the build from the
// VGA console fonts.
#ifndef ZZ_PLATFORM_FONT_H
#define ZZ_PLATFORM_FONT_H

#include <cstdint>

namespace zz {

extern const uint8_t kFont8x8[256 * 8];
extern const uint8_t kFont8x14[256 * 14];
extern const uint8_t kFont8x16[256 * 16];

}  // namespace zz

#endif  // ZZ_PLATFORM_FONT_H
