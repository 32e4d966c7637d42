#include "platform/font.h"

#include <algorithm>

namespace zz {
namespace {

// Two bytes from 0x80 up number an extra letter: never a 0, a line break, a blank or a "%",
// so that splitting an alert at its line break and filling in its numbers leave letters whole.
constexpr int kDigits = 128;
constexpr int kFirstDigit = 0x80;

}  // namespace

int NextGlyph(const std::string& text, size_t& i) {
  const auto byte = static_cast<uint8_t>(text[i++]);
  if (static_cast<char>(byte) != kExtraGlyphMark || i + 2 > text.size()) return byte;
  // A mark that does not number a letter is code 0 alone, a blank cell, as before there were
  // extra letters.
  const int high = static_cast<uint8_t>(text[i]) - kFirstDigit;
  const int low = static_cast<uint8_t>(text[i + 1]) - kFirstDigit;
  const int number = high * kDigits + low;
  if (high < 0 || low < 0 || number >= kExtraGlyphCount) return byte;
  i += 2;
  return kFirstExtraGlyph + number;
}

int GlyphCount(const std::string& text) {
  int count = 0;
  for (size_t i = 0; i < text.size(); ++count) NextGlyph(text, i);
  return count;
}

std::string GlyphText(int glyph) {
  if (glyph < kFirstExtraGlyph || glyph >= kFirstExtraGlyph + kExtraGlyphCount) {
    return std::string(1, static_cast<char>(glyph & 0xff));
  }
  const int number = glyph - kFirstExtraGlyph;
  return {kExtraGlyphMark, static_cast<char>(kFirstDigit + number / kDigits),
          static_cast<char>(kFirstDigit + number % kDigits)};
}

int ExtraGlyphOf(int32_t code_point) {
  const uint16_t* end = kExtraCodePoints + kExtraGlyphCount;
  const uint16_t* found = std::lower_bound(kExtraCodePoints, end, code_point);
  if (found == end || *found != code_point) return -1;
  return kFirstExtraGlyph + static_cast<int>(found - kExtraCodePoints);
}

const uint8_t* FontGlyph(int font_height, int glyph) {
  const bool extra = glyph >= kFirstExtraGlyph && glyph < kFirstExtraGlyph + kExtraGlyphCount;
  const int n = extra ? glyph - kFirstExtraGlyph : (glyph & 0xff);
  switch (font_height) {
    case 8:
      return extra ? &kExtraFont8x8[n * 8] : &kFont8x8[n * 8];
    case 14:
      return extra ? &kExtraFont8x14[n * 14] : &kFont8x14[n * 14];
    default:
      return extra ? &kExtraFont8x16[n * 16] : &kFont8x16[n * 16];
  }
}

}  // namespace zz
