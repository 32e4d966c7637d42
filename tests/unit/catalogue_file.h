// The entries of a message catalogue (a .po file of po/), read as msgfmt reads them.
#ifndef ZZ_TESTS_UNIT_CATALOGUE_FILE_H
#define ZZ_TESTS_UNIT_CATALOGUE_FILE_H

#include <fstream>
#include <string>
#include <vector>

namespace zz::testing {

struct CatalogueEntry {
  std::string context;  // "" when none
  std::string english;
  std::string translation;  // UTF-8; "" while untranslated
  bool fuzzy = false;
};

// The text of one quoted .po string, its escapes undone.
inline std::string PoString(const std::string& line) {
  const size_t open = line.find('"');
  const size_t close = line.rfind('"');
  std::string text;
  if (open == std::string::npos || close <= open) return text;
  for (size_t i = open + 1; i < close; ++i) {
    if (line[i] == '\\' && i + 1 < close) {
      const char c = line[++i];
      text += c == 'n' ? '\n' : c == 't' ? '\t' : c;
    } else {
      text += line[i];
    }
  }
  return text;
}

// The language codes of po/LINGUAS.
inline std::vector<std::string> CatalogueLanguages(const std::string& po_dir) {
  std::ifstream in(po_dir + "/LINGUAS");
  std::vector<std::string> codes;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line[0] != '#') codes.push_back(line);
  }
  return codes;
}

// Every entry but the header and the obsolete ones.
inline std::vector<CatalogueEntry> ReadCatalogue(const std::string& path) {
  std::ifstream in(path);
  std::vector<CatalogueEntry> entries;
  CatalogueEntry entry;
  std::string* field = nullptr;
  bool fuzzy = false;
  bool started = false;
  const auto finish = [&] {
    if (started && !entry.english.empty()) {
      entry.fuzzy = fuzzy;
      entries.push_back(entry);
    }
    entry = CatalogueEntry{};
    field = nullptr;
    fuzzy = false;
    started = false;
  };
  for (std::string line; std::getline(in, line);) {
    if (line.empty()) {
      finish();
    } else if (line.rfind("#,", 0) == 0) {
      if (line.find("fuzzy") != std::string::npos) fuzzy = true;
    } else if (line[0] == '#') {
      continue;
    } else if (line.rfind("msgctxt ", 0) == 0) {
      started = true;
      field = &entry.context;
      *field = PoString(line);
    } else if (line.rfind("msgid ", 0) == 0) {
      started = true;
      field = &entry.english;
      *field = PoString(line);
    } else if (line.rfind("msgstr ", 0) == 0) {
      field = &entry.translation;
      *field = PoString(line);
    } else if (line[0] == '"' && field != nullptr) {
      *field += PoString(line);
    }
  }
  finish();
  return entries;
}

}  // namespace zz::testing

#endif  // ZZ_TESTS_UNIT_CATALOGUE_FILE_H
