// The game's own catalogue, on the desktop, in the runner and in the page alike: the compiled
// catalogue of the language, read whole into a table once. It takes the language as it is
// given, whatever locales the system has installed and whatever its C library makes of them.
#include "platform/catalogue.h"

#include <cstdint>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/messages.h"

namespace zz {

namespace {

// A compiled catalogue is never near this size (each of the game's is a few kilobytes);
// a bigger file is not one.
constexpr size_t kMostCatalogueBytes = size_t{4} << 20;

// The one table of the game's language.
std::map<std::string, std::string>& Table() {
  static std::map<std::string, std::string> table;
  return table;
}

// English is the game's own: it needs no catalogue.
bool IsEnglish(const std::string& name) {
  return name == "C" || name == "POSIX" || name.compare(0, 2, "C.") == 0 || name == "en" ||
         name.compare(0, 3, "en_") == 0 || name.compare(0, 3, "en.") == 0 ||
         name.compare(0, 3, "en@") == 0;
}

uint32_t Word(const std::vector<uint8_t>& file, uint64_t at, bool swapped) {
  if (at + 4 > file.size()) return 0;
  const uint32_t b0 = file[at], b1 = file[at + 1], b2 = file[at + 2], b3 = file[at + 3];
  return swapped ? (b0 << 24 | b1 << 16 | b2 << 8 | b3) : (b3 << 24 | b2 << 16 | b1 << 8 | b0);
}

// The strings of a compiled catalogue (magic, revision, count, the two tables of length and
// offset); false when the file is not one, is cut short or points past its end.
bool ReadCompiled(const std::vector<uint8_t>& file, std::map<std::string, std::string>& table) {
  constexpr uint32_t kMagic = 0x950412DE;
  if (file.size() < 20) return false;
  const bool swapped = Word(file, 0, false) != kMagic;
  if (Word(file, 0, swapped) != kMagic) return false;
  const uint64_t count = Word(file, 8, swapped);
  const uint64_t originals = Word(file, 12, swapped);
  const uint64_t translations = Word(file, 16, swapped);
  // Both tables of length and offset lie whole in the file.
  if (originals + count * 8 > file.size() || translations + count * 8 > file.size()) return false;
  const auto text = [&](uint64_t table_at, uint64_t n, std::string& out) {
    const uint64_t entry = table_at + n * 8;
    const uint64_t length = Word(file, entry, swapped);
    const uint64_t offset = Word(file, entry + 4, swapped);
    if (offset + length > file.size()) return false;
    out.assign(reinterpret_cast<const char*>(file.data()) + offset, length);
    return true;
  };
  for (uint64_t n = 0; n < count; ++n) {
    std::string key, value;
    if (!text(originals, n, key) || !text(translations, n, value)) return false;
    if (!key.empty()) table[key] = value;
  }
  return true;
}

// The whole file at path, when it is there and no bigger than a catalogue can be.
bool ReadWhole(const std::string& path, std::vector<uint8_t>& file) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return false;
  const std::streamoff size = in.tellg();
  if (size < 0 || static_cast<uint64_t>(size) > kMostCatalogueBytes) return false;
  in.seekg(0);
  file.resize(static_cast<size_t>(size));
  in.read(reinterpret_cast<char*>(file.data()), size);
  return in.gcount() == size;
}

// The names a catalogue of one language may have, most particular first: "fr_FR.UTF-8@euro",
// "fr_FR.UTF-8", "fr_FR", "fr".
std::vector<std::string> NamesOf(std::string name) {
  std::vector<std::string> names{name};
  for (const char cut : {'@', '.', '_'}) {
    const size_t at = name.find(cut);
    if (at != std::string::npos) {
      name.resize(at);
      names.push_back(name);
    }
  }
  return names;
}

std::string CataloguePath(const std::string& locale_dir, const std::string& name) {
  return locale_dir + "/" + name + "/LC_MESSAGES/" + kMessageDomain + ".mo";
}

// Reads the catalogue of one language of the list into `table`; false when it has none.
bool ReadOne(const std::string& language, const std::string& locale_dir,
             std::map<std::string, std::string>& table) {
  for (const std::string& name : NamesOf(language)) {
    if (name.empty() || name.find('/') != std::string::npos || name == "..") continue;
    std::vector<uint8_t> file;
    if (!ReadWhole(CataloguePath(locale_dir, name), file)) continue;
    if (ReadCompiled(file, table)) return true;
    table.clear();
  }
  return false;
}

// Reads the first language of the list that has words into `table`: the languages in the order
// given, "xx:de:fr", the first with a catalogue, or English (an empty table) when the list comes
// to English first. False when no language of the list has words.
bool ReadFirst(const std::string& language, const std::string& locale_dir,
               std::map<std::string, std::string>& table) {
  table.clear();
  size_t from = 0;
  while (from <= language.size()) {
    size_t to = language.find(':', from);
    if (to == std::string::npos) to = language.size();
    const std::string one = language.substr(from, to - from);
    if (IsEnglish(one) || (!one.empty() && ReadOne(one, locale_dir, table))) return true;
    from = to + 1;
  }
  return false;
}

}  // namespace

void BindCatalogue(const std::string& language, const std::string& locale_dir) {
  // A list without a catalogue at all gives English too.
  ReadFirst(language, locale_dir, Table());
}

bool CatalogueKnown(const std::string& language, const std::string& locale_dir) {
  std::map<std::string, std::string> table;
  return ReadFirst(language, locale_dir, table);
}

bool CatalogueText(const std::string& key, std::string& translation) {
  const auto found = Table().find(key);
  if (found == Table().end() || found->second.empty()) return false;
  translation = found->second;
  return true;
}

}  // namespace zz
