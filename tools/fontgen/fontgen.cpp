// Builds the game's three character fonts (8x8, 8x14, 8x16, code page 437 order) from PC screen
// fonts (PSF version 1 with a Unicode table) and writes them as a C++ source file.
//
// Usage: zz-fontgen OUT.cpp 8 FONT8.psf 14 FONT14.psf 16 FONT16.psf
//
// Each of the 256 codes is looked up in the font's Unicode table through the code page 437
// table below (with a few accepted alternatives). Block elements are drawn for the exact cell
// height, and a few 8x8 glyphs by hand. A code a tall font still lacks is drawn by hand (shades)
// or taken from the other tall font, with a blank row added or removed above and below.
//
// After them come the extra letters code page 437 lacks, in the order of their code points: the
// characters of the Latin, Greek and Cyrillic blocks that all three fonts draw, as they draw them.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

// Code page 437 as Unicode code points. Codes 1-31 and 127 are the graphic characters the
// display shows for them; code 0 is a blank cell.
constexpr uint16_t kCp437[256] = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 08
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 18
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,  // 20
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,  // 28
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,  // 30
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,  // 38
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,  // 40
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,  // 48
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,  // 50
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,  // 58
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,  // 60
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,  // 68
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,  // 70
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,  // 78
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
};

// Other code points that show the same picture, tried when the first is missing.
const std::multimap<int, uint16_t> kAlternatives = {
    {0x00, 0x0020}, {0x07, 0x25CF}, {0x09, 0x25E6}, {0x0F, 0x2600}, {0x16, 0x2582}, {0xE1, 0x03B2},
    {0xE4, 0x2211}, {0xE6, 0x03BC}, {0xEA, 0x2126}, {0xEB, 0x2202}, {0xED, 0x03D5}, {0xED, 0x2205},
    {0xED, 0x00F8}, {0xEE, 0x2208}, {0xF9, 0x00B7}, {0xFA, 0x2219}, {0xFE, 0x25AA}, {0xFF, 0x0020},
};

// Hand-made 8x8 pictures, used in the 8-row font in place of what the source has: codes it
// lacks, and Greek letters that its Unicode table pairs with the pictures of other characters.
struct HandGlyph {
  int code;
  uint8_t rows[8];
};
constexpr HandGlyph kHandGlyphs[] = {
    {0xE0, {0x00, 0x00, 0x76, 0xDC, 0xC8, 0xDC, 0x76, 0x00}},  // alpha
    {0xE2, {0xFE, 0xC6, 0xC0, 0xC0, 0xC0, 0xC0, 0xC0, 0x00}},  // capital gamma
    {0xE3, {0x00, 0xFE, 0x6C, 0x6C, 0x6C, 0x6C, 0x6C, 0x00}},  // pi
    {0xE4, {0xFE, 0xC6, 0x60, 0x30, 0x60, 0xC6, 0xFE, 0x00}},  // capital sigma
    {0xE5, {0x00, 0x00, 0x7E, 0xD8, 0xD8, 0xD8, 0x70, 0x00}},  // sigma
    {0xE7, {0x00, 0x76, 0xDC, 0x18, 0x18, 0x18, 0x18, 0x00}},  // tau
    {0xE8, {0x7E, 0x18, 0x3C, 0x66, 0x66, 0x3C, 0x18, 0x7E}},  // capital phi
    {0xE9, {0x38, 0x6C, 0xC6, 0xFE, 0xC6, 0x6C, 0x38, 0x00}},  // capital theta
    {0xEA, {0x38, 0x6C, 0xC6, 0xC6, 0x6C, 0x6C, 0xEE, 0x00}},  // capital omega
    {0xEB, {0x1E, 0x30, 0x18, 0x7C, 0xCC, 0xCC, 0x78, 0x00}},  // delta
    {0xED, {0x06, 0x0C, 0x7E, 0xDB, 0xDB, 0x7E, 0x60, 0xC0}},  // phi
    {0xEE, {0x38, 0x60, 0xC0, 0xF8, 0xC0, 0x60, 0x38, 0x00}},  // epsilon
    {0x9E, {0xF8, 0xCC, 0xCC, 0xFA, 0xC6, 0xCF, 0xC6, 0xC7}},  // peseta sign
    {0xA9, {0x00, 0x00, 0x00, 0xFE, 0xC0, 0xC0, 0x00, 0x00}},  // reversed not sign
    {0xEC, {0x00, 0x00, 0x7E, 0xDB, 0xDB, 0x7E, 0x00, 0x00}},  // infinity
    {0xEF, {0x00, 0x3C, 0x66, 0x66, 0x66, 0x66, 0x66, 0x00}},  // intersection
    {0xF0, {0x00, 0xFE, 0x00, 0xFE, 0x00, 0xFE, 0x00, 0x00}},  // identical to
};

struct Psf {
  int height = 0;
  std::vector<std::vector<uint8_t>> glyphs;
  std::map<uint16_t, int> glyph_of;  // code point -> glyph number
};

bool ReadFile(const std::string& path, std::vector<uint8_t>& out) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  uint8_t buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
    out.insert(out.end(), buffer, buffer + n);
  std::fclose(f);
  return true;
}

bool ParsePsf(const std::vector<uint8_t>& data, Psf& psf, std::string& error) {
  if (data.size() < 4 || data[0] != 0x36 || data[1] != 0x04) {
    error = "not a version 1 PC screen font";
    return false;
  }
  const int mode = data[2];
  psf.height = data[3];
  const int count = (mode & 0x01) ? 512 : 256;
  size_t pos = 4;
  if (data.size() < pos + static_cast<size_t>(count) * psf.height) {
    error = "glyph data cut short";
    return false;
  }
  for (int i = 0; i < count; ++i) {
    psf.glyphs.emplace_back(data.begin() + pos, data.begin() + pos + psf.height);
    pos += psf.height;
  }
  if (!(mode & 0x06)) {
    error = "no Unicode table";
    return false;
  }
  for (int i = 0; i < count; ++i) {
    bool in_sequence = false;
    for (;;) {
      if (pos + 2 > data.size()) {
        error = "Unicode table cut short";
        return false;
      }
      const uint16_t u = static_cast<uint16_t>(data[pos] | data[pos + 1] << 8);
      pos += 2;
      if (u == 0xFFFF) break;
      if (u == 0xFFFE) in_sequence = true;  // combining sequences are not single characters
      if (!in_sequence) psf.glyph_of.emplace(u, i);
    }
  }
  return true;
}

// The glyph rows for one code page 437 code, or empty when the font lacks it. A blank glyph
// for a character that has ink (the 14-row source's pilcrow) counts as lacking.
std::vector<uint8_t> FontRows(const Psf& psf, int code) {
  auto usable = [&](uint16_t u, std::vector<uint8_t>& rows) {
    auto it = psf.glyph_of.find(u);
    if (it == psf.glyph_of.end()) return false;
    const std::vector<uint8_t>& g = psf.glyphs[it->second];
    bool ink = false;
    for (uint8_t b : g) ink = ink || b != 0;
    if (!ink && u != 0x0020 && u != 0x00A0 && u != 0x0000) return false;
    rows = g;
    return true;
  };
  std::vector<uint8_t> rows;
  if (usable(kCp437[code], rows)) return rows;
  auto range = kAlternatives.equal_range(code);
  for (auto a = range.first; a != range.second; ++a)
    if (usable(a->second, rows)) return rows;
  return {};
}

// Block elements are pure geometry, so they are drawn for the exact cell height: full block,
// lower, left, right and upper half. Blank cells (codes 0 and 255) are drawn empty. The solid
// triangles are drawn too: the sources show arrows in their place.
std::vector<uint8_t> GeometricRows(int code, int height) {
  std::vector<uint8_t> rows(height, 0);
  const int middle = height == 8 ? 4 : 7;  // the row of the horizontal box-drawing line
  static const uint8_t kRight[7] = {0x80, 0xE0, 0xF8, 0xFE, 0xF8, 0xE0, 0x80};
  static const uint8_t kLeft[7] = {0x02, 0x0E, 0x3E, 0xFE, 0x3E, 0x0E, 0x02};
  static const uint8_t kUp[4] = {0x10, 0x38, 0x7C, 0xFE};
  const int step = height == 8 ? 1 : 2;  // rows per step of the up and down triangles
  switch (code) {
    case 0x10:
    case 0x11:
      for (int i = 0; i < 7; ++i) rows[middle - 3 + i] = code == 0x10 ? kRight[i] : kLeft[i];
      return rows;
    case 0x1E:
    case 0x1F:
      for (int i = 0; i < 4 * step; ++i) {
        const int top = middle - 2 * step + 1;
        rows[top + i] = code == 0x1E ? kUp[i / step] : kUp[3 - i / step];
      }
      return rows;
    default:
      break;
  }
  for (int r = 0; r < height; ++r) {
    switch (code) {
      case 0xDB:
        rows[r] = 0xFF;
        break;
      case 0xDC:
        rows[r] = r >= height / 2 ? 0xFF : 0x00;
        break;
      case 0xDD:
        rows[r] = 0xF0;
        break;
      case 0xDE:
        rows[r] = 0x0F;
        break;
      case 0xDF:
        rows[r] = r < height / 2 ? 0xFF : 0x00;
        break;
      case 0x00:
      case 0xFF:
        break;
      default:
        return {};
    }
  }
  return rows;
}

// Shades, drawn only when a font lacks them: light, medium and dark dot patterns.
std::vector<uint8_t> ShadeRows(int code, int height) {
  static const uint8_t kPatterns[3][2] = {{0x22, 0x88}, {0x55, 0xAA}, {0xDD, 0x77}};
  if (code < 0xB0 || code > 0xB2) return {};
  std::vector<uint8_t> rows(height);
  for (int r = 0; r < height; ++r) rows[r] = kPatterns[code - 0xB0][r % 2];
  return rows;
}

std::vector<uint8_t> HandRows(int code) {
  for (const HandGlyph& hand : kHandGlyphs)
    if (hand.code == code) return std::vector<uint8_t>(hand.rows, hand.rows + 8);
  return {};
}

// The 14- and 16-row fonts differ by a blank row above and below; a glyph missing from one is
// taken from the other when that holds.
std::vector<uint8_t> FromSibling(const Psf& sibling, int code, int height) {
  std::vector<uint8_t> rows = FontRows(sibling, code);
  if (rows.empty()) return {};
  if (height == 16 && sibling.height == 14) {
    rows.insert(rows.begin(), 0);
    rows.push_back(0);
    return rows;
  }
  if (height == 14 && sibling.height == 16 && rows.front() == 0 && rows.back() == 0)
    return std::vector<uint8_t>(rows.begin() + 1, rows.end() - 1);
  return {};
}

// The extra letters: every character of the Latin, Greek and Cyrillic blocks (and the
// typographic punctuation after them) that all three fonts draw and code page 437 lacks.
bool WantedExtra(uint16_t u) {
  return (u >= 0x00A0 && u <= 0x04FF) || (u >= 0x2010 && u <= 0x2027);
}

std::vector<uint16_t> ExtraCodePoints(const Psf (&fonts)[3]) {
  std::vector<uint16_t> points;
  for (const auto& [u, glyph] : fonts[2].glyph_of) {
    if (!WantedExtra(u)) continue;
    bool in_page = false;
    for (uint16_t c : kCp437) in_page = in_page || c == u;
    bool everywhere = true;
    for (const Psf& font : fonts) everywhere = everywhere && font.glyph_of.count(u) != 0;
    if (!in_page && everywhere) points.push_back(u);
  }
  return points;  // the map keeps them in rising order
}

// The 8-row source pairs some letters with the pictures of symbols (Greek nu with a right
// angle, phi with a box-drawing piece). Such a letter's 8-row glyph is made from its 16-row one
// instead, each pair of rows drawn as one.
bool SharesSymbolPicture(const Psf& font, uint16_t u) {
  const int glyph = font.glyph_of.at(u);
  for (const auto& [other, other_glyph] : font.glyph_of) {
    if (other_glyph == glyph && (other < 0x0020 || (other >= 0x2000 && other <= 0x2BFF))) {
      return true;
    }
  }
  return false;
}

std::vector<uint8_t> SqueezedRows(const std::vector<uint8_t>& rows16) {
  std::vector<uint8_t> rows(8);
  for (int r = 0; r < 8; ++r) rows[r] = rows16[2 * r] | rows16[2 * r + 1];
  return rows;
}

// How many pixels two 8-row glyphs differ in, and the most by which the source's glyph of a
// letter may differ from its 16-row glyph drawn in 8 rows before it counts as another picture.
int Difference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  int count = 0;
  for (size_t r = 0; r < a.size() && r < b.size(); ++r) {
    count += __builtin_popcount(static_cast<unsigned>(a[r] ^ b[r]));
  }
  return count;
}
constexpr int kMostDifference = 22;

std::string HexRows(const std::vector<uint8_t>& rows) {
  std::string text = "   ";
  for (uint8_t b : rows) {
    char hex[8];
    std::snprintf(hex, sizeof hex, " 0x%02X,", b);
    text += hex;
  }
  return text;
}

bool LoadPsf(const std::string& path, int height, Psf& psf) {
  std::vector<uint8_t> data;
  std::string error;
  if (!ReadFile(path, data)) {
    std::fprintf(stderr, "%s: cannot read\n", path.c_str());
    return false;
  }
  if (!ParsePsf(data, psf, error)) {
    std::fprintf(stderr, "%s: %s\n", path.c_str(), error.c_str());
    return false;
  }
  if (psf.height != height) {
    std::fprintf(stderr, "%s: glyphs are %d rows high, not %d\n", path.c_str(), psf.height, height);
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 8) {
    std::fprintf(stderr, "usage: %s OUT.cpp 8 FONT8.psf 14 FONT14.psf 16 FONT16.psf\n", argv[0]);
    return 2;
  }
  const int heights[3] = {8, 14, 16};
  const char* names[3] = {"kFont8x8", "kFont8x14", "kFont8x16"};
  Psf fonts[3];
  for (int f = 0; f < 3; ++f) {
    if (std::atoi(argv[2 + 2 * f]) != heights[f]) {
      std::fprintf(stderr, "font %d: expected height %d\n", f + 1, heights[f]);
      return 2;
    }
    if (!LoadPsf(argv[3 + 2 * f], heights[f], fonts[f])) return 1;
  }

  std::string out_text =
      "// Made by the build from the console fonts; do not edit.\n"
      "#include \"platform/font.h\"\n\nnamespace zz {\n";
  for (int f = 0; f < 3; ++f) {
    const int height = heights[f];
    out_text +=
        "\nconst uint8_t " + std::string(names[f]) + "[256 * " + std::to_string(height) + "] = {\n";
    std::string borrowed, drawn;
    for (int code = 0; code < 256; ++code) {
      std::vector<uint8_t> rows = GeometricRows(code, height);
      if (rows.empty() && height == 8) {
        rows = HandRows(code);
        if (!rows.empty()) drawn += " " + std::to_string(code);
      }
      if (rows.empty()) rows = FontRows(fonts[f], code);
      if (rows.empty()) {
        rows = ShadeRows(code, height);
        if (!rows.empty()) drawn += " " + std::to_string(code);
      }
      if (rows.empty() && f > 0) {
        rows = FromSibling(fonts[f == 1 ? 2 : 1], code, height);
        if (!rows.empty()) borrowed += " " + std::to_string(code);
      }
      if (rows.empty()) {
        std::fprintf(stderr, "font 8x%d: no glyph for code %d\n", height, code);
        return 1;
      }
      out_text += HexRows(rows) + "  // " + std::to_string(code) + "\n";
    }
    out_text += "};\n";
    if (!borrowed.empty())
      std::printf("font 8x%d: from the other tall font:%s\n", height, borrowed.c_str());
    if (!drawn.empty()) std::printf("font 8x%d: drawn by hand:%s\n", height, drawn.c_str());
  }

  const std::vector<uint16_t> extra = ExtraCodePoints(fonts);
  const std::string count = std::to_string(extra.size());
  out_text += "\nconst int kExtraGlyphCount = " + count + ";\n";
  out_text += "\nconst uint16_t kExtraCodePoints[" + count + "] = {\n";
  for (size_t i = 0; i < extra.size(); ++i) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "%s0x%04X,", i % 10 == 0 ? "   " : "", extra[i]);
    out_text += std::string(i % 10 == 0 ? "" : " ") + hex + (i % 10 == 9 ? "\n" : "");
  }
  out_text += "\n};\n";
  const char* extra_names[3] = {"kExtraFont8x8", "kExtraFont8x14", "kExtraFont8x16"};
  for (int f = 0; f < 3; ++f) {
    out_text += "\nconst uint8_t " + std::string(extra_names[f]) + "[" + count + " * " +
                std::to_string(heights[f]) + "] = {\n";
    int squeezed = 0;
    for (uint16_t u : extra) {
      char name[16];
      std::snprintf(name, sizeof name, "U+%04X", u);
      std::vector<uint8_t> rows = fonts[f].glyphs[fonts[f].glyph_of.at(u)];
      if (heights[f] == 8) {
        const std::vector<uint8_t> made = SqueezedRows(fonts[2].glyphs[fonts[2].glyph_of.at(u)]);
        if (SharesSymbolPicture(fonts[f], u) || Difference(rows, made) > kMostDifference) {
          rows = made;
          ++squeezed;
        }
      }
      out_text += HexRows(rows) + "  // " + name + "\n";
    }
    if (squeezed > 0) {
      std::printf("font 8x8: %d extra letters made from the 16-row font\n", squeezed);
    }
    out_text += "};\n";
  }
  std::printf("the extra letters: %zu\n", extra.size());
  out_text += "\n}  // namespace zz\n";

  const std::string out_path = argv[1];
  FILE* out = std::fopen(out_path.c_str(), "wb");
  if (!out || std::fwrite(out_text.data(), 1, out_text.size(), out) != out_text.size()) {
    std::fprintf(stderr, "%s: cannot write\n", out_path.c_str());
    if (out) std::fclose(out);
    return 1;
  }
  return std::fclose(out) == 0 ? 0 : 1;
}
