// The page's catalogue: the compiled catalogue of the language, preloaded with the data, read
// whole into a table once. (The page's C library cannot map the file as its gettext would.)
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "platform/catalogue.h"
#include "platform/messages.h"

namespace zz {

namespace {

// The one table of the page's language, as the C library keeps its bound catalogue.
std::map<std::string, std::string>& Table() {
  static std::map<std::string, std::string> table;
  return table;
}

uint32_t Word(const std::vector<uint8_t>& file, size_t at, bool swapped) {
  if (at + 4 > file.size()) return 0;
  const uint32_t b0 = file[at], b1 = file[at + 1], b2 = file[at + 2], b3 = file[at + 3];
  return swapped ? (b0 << 24 | b1 << 16 | b2 << 8 | b3) : (b3 << 24 | b2 << 16 | b1 << 8 | b0);
}

// The strings of a compiled catalogue (magic, revision, count, the two tables of length and
// offset); false when the file is not one.
bool ReadCompiled(const std::vector<uint8_t>& file, std::map<std::string, std::string>& table) {
  constexpr uint32_t kMagic = 0x950412DE;
  if (file.size() < 20) return false;
  const bool swapped = Word(file, 0, false) != kMagic;
  if (Word(file, 0, swapped) != kMagic) return false;
  const uint32_t count = Word(file, 8, swapped);
  const uint32_t originals = Word(file, 12, swapped);
  const uint32_t translations = Word(file, 16, swapped);
  const auto text = [&](uint32_t table_at, uint32_t n, std::string& out) {
    const size_t entry = size_t{table_at} + size_t{n} * 8;
    const uint32_t length = Word(file, entry, swapped);
    const uint32_t offset = Word(file, entry + 4, swapped);
    if (entry + 8 > file.size() || size_t{offset} + length > file.size()) return false;
    out.assign(reinterpret_cast<const char*>(file.data()) + offset, length);
    return true;
  };
  for (uint32_t n = 0; n < count; ++n) {
    std::string key, value;
    if (!text(originals, n, key) || !text(translations, n, value)) return false;
    if (!key.empty()) table[key] = value;
  }
  return true;
}

}  // namespace

void BindCatalogue(const std::string& language, const std::string& locale_dir) {
  Table().clear();
  // "fr_FR.UTF-8@euro", then "fr_FR", then "fr": the first catalogue found.
  std::string name = language.substr(0, language.find(':'));
  std::vector<std::string> names{name};
  for (const char cut : {'@', '.', '_'}) {
    const size_t at = name.find(cut);
    if (at != std::string::npos) {
      name.resize(at);
      names.push_back(name);
    }
  }
  for (const std::string& n : names) {
    if (n.empty()) continue;
    std::ifstream in(locale_dir + "/" + n + "/LC_MESSAGES/" + kMessageDomain + ".mo",
                     std::ios::binary);
    if (!in) continue;
    const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    if (ReadCompiled(file, Table())) return;
    Table().clear();
  }
}

bool CatalogueText(const std::string& key, std::string& translation) {
  const auto found = Table().find(key);
  if (found == Table().end() || found->second.empty()) return false;
  translation = found->second;
  return true;
}

}  // namespace zz
