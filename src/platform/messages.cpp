/*
 * Finds the translation of an English text in the catalogue bound by ChooseLanguage and turns it
 * into the form its reader needs. Message converts the catalogue's UTF-8 to code page 437,
 * MessageWith fills placeholders in that result, and MessageUtf8 skips the conversion. A failed
 * lookup returns the English unconverted from both, so English texts must read the same in either
 * encoding, as plain ASCII does.
 */
#include "platform/messages.h"

#include "platform/catalogue.h"
#include "platform/font.h"

#include <array>
#include <cstdint>
#include <cstdlib>

namespace zz {

namespace {

// Code page 437's characters 128 to 255 in Unicode.
constexpr std::array<uint16_t, 128> kCp437High{
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// One character of UTF-8 from text[i], moving i past it; -1 for a malformed sequence (one byte
// is then passed over).
int32_t NextCodePoint(const std::string& text, size_t& i) {
  // Where char is signed, a byte such as 0xC3 would be negative without this cast and pass the
  // ASCII test below.
  const auto byte = [&](size_t at) { return static_cast<uint8_t>(text[at]); };
  const uint8_t lead = byte(i++);
  if (lead < 0x80) return lead;
  int extra = 0;
  int32_t value = 0;
  if ((lead & 0xE0) == 0xC0) {
    extra = 1;
    value = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2;
    value = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3;
    value = lead & 0x07;
  } else {
    return -1;
  }
  for (int n = 0; n < extra; ++n) {
    // The offending byte is not consumed, so an ASCII letter after a truncated sequence is still
    // read as itself.
    if (i >= text.size() || (byte(i) & 0xC0) != 0x80) return -1;
    value = (value << 6) | (byte(i++) & 0x3F);
  }
  return value;
}

// Three bytes are the longest form written, enough for code points up to 0xFFFF and so for every
// uint16_t in kCp437High.
void AppendUtf8(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

void ChooseLanguage(const std::string& code, const std::string& locale_dir) {
  std::string language = code;
  if (language.empty()) {
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
      language = Env(name);
      // A variable that is set but empty counts as unset, and the search goes on.
      if (!language.empty()) break;
    }
  }
  BindCatalogue(language, locale_dir);
}

std::string Message(const char* context, const std::string& english) {
  std::string translation;
  // The byte 0x04 between context and text is gettext's key form, which lets one English word have
  // different translations by context.
  if (!CatalogueText(std::string(context) + '\x04' + english, translation)) return english;
  std::string text;
  // The result is ignored: a translation with an unprintable character is shown with "?" in its
  // place, not dropped for the English.
  Cp437FromUtf8(translation, text);
  return text;
}

std::string MessageUtf8(const char* context, const std::string& english) {
  std::string translation;
  if (!CatalogueText(std::string(context) + '\x04' + english, translation)) return english;
  return translation;
}

// Fills go straight to the output and are never scanned again, so a "%s" inside one stays literal.
std::string MessageWith(const char* context, const std::string& english, const std::string& first,
                        const std::string& second) {
  const std::string format = Message(context, english);
  const std::string* const fills[] = {&first, &second};
  std::string text;
  size_t next = 0;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') {
      text += format[i];
      continue;
    }
    // "%1$s" and "%2$s" name their number; a plain "%s" takes the next one in turn.
    if (i + 3 < format.size() && (format[i + 1] == '1' || format[i + 1] == '2') &&
        format[i + 2] == '$' && format[i + 3] == 's') {
      text += *fills[format[i + 1] - '1'];
      // With the loop's own ++i this passes all four characters of the placeholder.
      i += 3;
    } else if (i + 1 < format.size() && format[i + 1] == 's') {
      // Numbered placeholders leave next alone, so "%2$s %s" gives second, then first. A third
      // plain "%s" vanishes.
      if (next < 2) text += *fills[next];
      ++next;
      ++i;
    } else {
      // Any other percent sign stays, as in "100%".
      text += format[i];
    }
  }
  return text;
}

MessageLines SplitMessage(const std::string& text) {
  const size_t end = text.find('\n');
  if (end == std::string::npos) return {text, ""};
  // Only the first break splits: "a\nb\nc" gives "a" and "b\nc".
  return {text.substr(0, end), text.substr(end + 1)};
}

bool Cp437FromUtf8(const std::string& utf8, std::string& cp437) {
  cp437.clear();
  bool all = true;
  for (size_t i = 0; i < utf8.size();) {
    const int32_t c = NextCodePoint(utf8, i);
    if (c >= 0 && c < 0x80) {
      cp437 += static_cast<char>(c);
      continue;
    }
    int found = -1;
    for (size_t n = 0; n < kCp437High.size(); ++n) {
      // The index gives the character code: 0x20A7 stands at index 30, so it becomes 0x9E.
      if (kCp437High[n] == c) found = static_cast<int>(0x80 + n);
    }
    if (found < 0) found = ExtraGlyphOf(c);
    if (found < 0) {
      // Conversion carries on after a failure, so the output covers the whole text even when false
      // is returned.
      all = false;
      found = '?';
    }
    cp437 += GlyphText(found);
  }
  return all;
}

std::string Utf8FromCp437(const std::string& cp437) {
  std::string out;
  for (size_t i = 0; i < cp437.size();) {
    const int glyph = NextGlyph(cp437, i);
    // Extra glyphs must be sorted out first, because kCp437High has entries only for 0x80 to 0xFF.
    if (glyph >= kFirstExtraGlyph) {
      AppendUtf8(out, kExtraCodePoints[glyph - kFirstExtraGlyph]);
    } else {
      AppendUtf8(out, glyph < 0x80 ? glyph : kCp437High[static_cast<size_t>(glyph - 0x80)]);
    }
  }
  return out;
}

}  // namespace zz
