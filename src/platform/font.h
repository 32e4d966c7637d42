// The three character fonts of the graphics screen: the 256 glyphs of code page 437, one byte per
// pixel row (most significant bit leftmost), top row first, and after them the extra letters
// that code page 437 lacks (Latin, Greek and Cyrillic, for the languages the game speaks). Made
// by the build from the VGA console fonts.
//
// Screen text is a byte string in code page 437. An extra letter is written in it as three
// bytes: kExtraGlyphMark and two bytes from 0x80 up that number the letter. Every place that
// lays text out in cells counts glyphs, not bytes.
#ifndef ZZ_PLATFORM_FONT_H
#define ZZ_PLATFORM_FONT_H

#include <cstdint>
#include <string>

namespace zz {

extern const uint8_t kFont8x8[256 * 8];
extern const uint8_t kFont8x14[256 * 14];
extern const uint8_t kFont8x16[256 * 16];

// The extra letters: their count, their code points in rising order, and their glyphs in that
// order.
extern const int kExtraGlyphCount;
extern const uint16_t kExtraCodePoints[];
extern const uint8_t kExtraFont8x8[];
extern const uint8_t kExtraFont8x14[];
extern const uint8_t kExtraFont8x16[];

// A glyph number: 0 to 255 for code page 437, 256 on for the extra letters.
constexpr int kFirstExtraGlyph = 256;
constexpr char kExtraGlyphMark = '\0';

// The glyph that starts at byte i of the text, and i moved past it. A mark that numbers no
// letter is code 0, a blank cell, on its own.
int NextGlyph(const std::string& text, size_t& i);
// How many character cells the text fills.
int GlyphCount(const std::string& text);
// The bytes that write glyph number `glyph` in screen text (a code of code page 437 for a number
// that is no glyph's).
std::string GlyphText(int glyph);
// The glyph of an extra letter for a code point; -1 when there is none.
int ExtraGlyphOf(int32_t code_point);
// The rows of a glyph in the 8-, 14- or 16-row font (16 for any other height).
const uint8_t* FontGlyph(int font_height, int glyph);

}  // namespace zz

#endif  // ZZ_PLATFORM_FONT_H
