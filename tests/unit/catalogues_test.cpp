// Every catalogue in po/ gives the game words that fit where the English ones stand and that the
// game's fonts can draw.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/font.h"
#include "platform/messages.h"
#include "platform/screen.h"
#include "unit/catalogue_file.h"
#include "unit/files_scratch_dir.h"

namespace zz {
namespace {

// The columns a text of each on-screen context may fill.
const std::map<std::string, int> kColumns = {
    {"alert", 20}, {"button", 6}, {"printing", 28}, {"title", 19}, {"text screen", 80},
};
// A number filled in for "%s" or "%1$s" takes at most this many columns ("32767").
constexpr int kNumberColumns = 5;

// The places for numbers in a text, in the order they stand: 1 for "%1$s", 2 for "%2$s", 0 for
// a plain "%s".
std::vector<int> Places(const std::string& text) {
  std::vector<int> places;
  for (size_t at = text.find('%'); at != std::string::npos; at = text.find('%', at + 1)) {
    if (text.compare(at, 2, "%s") == 0) places.push_back(0);
    if (text.compare(at, 4, "%1$s") == 0) places.push_back(1);
    if (text.compare(at, 4, "%2$s") == 0) places.push_back(2);
  }
  return places;
}

int Placeholders(const std::string& text) {
  return static_cast<int>(Places(text).size());
}

// The places as a language may order them: the same numbers, whatever their order.
std::vector<int> SortedPlaces(const std::string& text) {
  std::vector<int> places = Places(text);
  std::sort(places.begin(), places.end());
  return places;
}

// The columns the text fills on the screen, in code page 437, with its numbers filled in.
int Columns(const std::string& cp437) {
  int columns = 0;
  for (size_t i = 0; i < cp437.size(); ++i) {
    if (cp437.compare(i, 2, "%s") == 0) {
      columns += kNumberColumns;
      i += 1;
    } else if (cp437.compare(i, 4, "%1$s") == 0 || cp437.compare(i, 4, "%2$s") == 0) {
      columns += kNumberColumns;
      i += 3;
    } else {
      // An extra letter is three bytes of screen text and one column.
      NextGlyph(cp437, i);
      --i;
      ++columns;
    }
  }
  return columns;
}

// The lines of a text as the screen shows them: an alert's two, any other text's one.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  lines.push_back(text.substr(start));
  return lines;
}

bool HasGlyph(int font_height, int glyph) {
  const uint8_t* rows = FontGlyph(font_height, glyph);
  for (int r = 0; r < font_height; ++r) {
    if (rows[r] != 0) return true;
  }
  return false;
}

TEST(Catalogues, EveryLanguageOfLinguasHasItsCatalogue) {
  const auto languages = testing::CatalogueLanguages(ZZ_PO_DIR);
  for (const char* code : {"fr", "de", "es", "it", "pt", "pt_BR", "nl"}) {
    EXPECT_NE(std::find(languages.begin(), languages.end(), code), languages.end()) << code;
  }
  for (const std::string& code : languages) {
    EXPECT_FALSE(testing::ReadCatalogue(std::string(ZZ_PO_DIR) + "/" + code + ".po").empty())
        << code;
  }
}

TEST(Catalogues, TranslationsFitTheirPlaceAndUseOnlyTheFontsCharacters) {
  int checked = 0;
  for (const std::string& code : testing::CatalogueLanguages(ZZ_PO_DIR)) {
    for (const auto& e : testing::ReadCatalogue(std::string(ZZ_PO_DIR) + "/" + code + ".po")) {
      const auto room = kColumns.find(e.context);
      if (room == kColumns.end() || e.translation.empty() || e.fuzzy) continue;
      ++checked;
      const std::string where = code + " \"" + e.english + "\": \"" + e.translation + "\"";
      std::string cp437;
      EXPECT_TRUE(Cp437FromUtf8(e.translation, cp437)) << where << " has a letter not in the fonts";
      const std::vector<std::string> lines = Lines(cp437);
      // An alert is one sentence on its two lines; every other text stands on one line.
      EXPECT_EQ(lines.size(), e.context == "alert" ? Lines(e.english).size() : 1u)
          << where << " has its line breaks where the English has none";
      for (const std::string& line : lines) {
        EXPECT_LE(Columns(line), room->second)
            << where << ": \"" << line << "\" is too long for its " << e.context;
      }
      EXPECT_EQ(SortedPlaces(e.translation), SortedPlaces(e.english)) << where;
      for (size_t i = 0; i < cp437.size();) {
        const int glyph = NextGlyph(cp437, i);
        if (glyph == ' ' || (glyph == '\n' && e.context == "alert")) continue;
        EXPECT_TRUE(HasGlyph(16, glyph) && HasGlyph(14, glyph))
            << where << ": character " << glyph << " is blank in a font";
      }
    }
  }
  EXPECT_GT(checked, 180) << "the six catalogues translate the game's words";
}

TEST(Catalogues, FileNamesHaveOnePlaceForTheDateAndNoSlash) {
  int checked = 0;
  for (const std::string& code : testing::CatalogueLanguages(ZZ_PO_DIR)) {
    for (const auto& e : testing::ReadCatalogue(std::string(ZZ_PO_DIR) + "/" + code + ".po")) {
      if (e.context != "file name" || e.translation.empty() || e.fuzzy) continue;
      ++checked;
      const std::string where = code + " \"" + e.english + "\": \"" + e.translation + "\"";
      EXPECT_EQ(Placeholders(e.translation), 1) << where;
      EXPECT_EQ(e.translation.find('/'), std::string::npos) << where;
      EXPECT_NE(e.translation[0], '.') << where;
      for (const char ch : e.translation) EXPECT_GE(static_cast<uint8_t>(ch), 0x20) << where;
    }
  }
  EXPECT_GE(checked, 6) << "the six catalogues name the saved picture";
}

TEST(Catalogues, ScreenTextTakesTheCodePagesLettersThenTheFontsExtraOnesAndRefusesTheRest) {
  std::string cp437;
  // What code page 437 has stays one byte of it, as every present screen has it.
  EXPECT_TRUE(Cp437FromUtf8("\xC3\xA9t\xC3\xA9 \xC3\x9C\xC3\x9F \xC2\xA1\xC3\xB1", cp437));
  EXPECT_EQ(cp437, "\x82t\x82 \x9A\xE1 \xAD\xA4");
  EXPECT_EQ(Utf8FromCp437(cp437), "\xC3\xA9t\xC3\xA9 \xC3\x9C\xC3\x9F \xC2\xA1\xC3\xB1");
  // The letters it lacks are the fonts' extra letters: one cell each, and back to UTF-8 whole.
  const struct {
    const char* utf8;
    int cells;
  } letters[] = {
      {"n\xC3\xA3o", 3},  // não
      {"\xC5\x93uf", 3},  // œuf
      {"\xC5\x81\xC3\xB3"
       "d\xC5\xBA",
       4},                                                       // Łódź
      {"\xC5\x99\xC5\xA1\xC5\xAF \xC4\xB1\xC5\x9F", 6},          // řšů ış
      {"\xCE\x95\xCE\xBB\xCE\xBB\xCE\xAC\xCE\xB4\xCE\xB1", 6},   // Ελλάδα
      {"\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD1\x96\xD1\x82!", 7},  // Привіт!
      {"\xE2\x80\x9EHallo\xE2\x80\x9C", 7},                      // „Hallo“
  };
  for (const auto& l : letters) {
    SCOPED_TRACE(l.utf8);
    EXPECT_TRUE(Cp437FromUtf8(l.utf8, cp437));
    EXPECT_EQ(GlyphCount(cp437), l.cells);
    EXPECT_EQ(Utf8FromCp437(cp437), l.utf8);
  }
  // What the fonts do not draw stands as "?".
  EXPECT_FALSE(Cp437FromUtf8("\xE6\x97\xA5\xE6\x9C\xAC", cp437));  // 日本
  EXPECT_EQ(cp437, "??");
  EXPECT_FALSE(Cp437FromUtf8("\xC3", cp437)) << "a cut sequence";
  // A code 0 in text that numbers no letter stays a blank cell of its own.
  const std::string zeros("A\0\0B\0", 5);
  EXPECT_EQ(GlyphCount(zeros), 5);
  size_t at = 1;
  EXPECT_EQ(NextGlyph(zeros, at), 0);
  EXPECT_EQ(at, 2u);
}

TEST(Catalogues, MessagesStayEnglishWithoutALanguage) {
  ChooseLanguage("en", "");
  EXPECT_EQ(Message("button", "Oops"), "Oops");
  EXPECT_EQ(MessageWith("alert", "Error %s at %s", "3", "12"), "Error 3 at 12");
  EXPECT_EQ(MessageWith("alert", "Error %1$s at %2$s", "3", "12"), "Error 3 at 12");
  EXPECT_EQ(MessageWith("alert", "Error  %1$s while", std::to_string(7)), "Error  7 while");
}

// A language may put the numbers the other way round: each "%N$s" takes its own number.
TEST(Catalogues, NumberedPlacesTakeTheirOwnNumberInAnyOrder) {
  ChooseLanguage("en", "");
  EXPECT_EQ(MessageWith("alert", "at %2$s error %1$s", "3", "12"), "at 12 error 3");
  EXPECT_EQ(MessageWith("alert", "%2$s%1$s%2$s", "a", "b"), "bab");
  EXPECT_EQ(MessageWith("alert", "line %1$s", "7"), "line 7");
  EXPECT_EQ(MessageWith("alert", "100% %s", "sure"), "100% sure") << "a lone % stays";
}

// An alert's text parts into the box's two lines at its line break.
TEST(Catalogues, AnAlertsTextPartsIntoItsTwoLines) {
  const MessageLines two = SplitMessage("Your printer\nis off-line!");
  EXPECT_EQ(two.line1, "Your printer");
  EXPECT_EQ(two.line2, "is off-line!");
  const MessageLines one = SplitMessage("Printing stopped!");
  EXPECT_EQ(one.line1, "Printing stopped!");
  EXPECT_EQ(one.line2, "");
}

// The desktop's choice, as the window's game takes it: LANGUAGE first, else LC_ALL, LC_MESSAGES
// and LANG; a player's own code over all of them; English for C and for a language without a
// catalogue. Each case runs in a child, as the language belongs to the whole program.
TEST(Catalogues, TheLanguageComesFromTheDesktopOrThePlayer) {
  struct Case {
    const char* language;
    const char* lc_all;
    const char* lang;
    const char* code;
    const char* cancel;  // in code page 437
  };
  const Case cases[] = {
      {"", "", "de_DE.UTF-8", "",
       "Zur\x81"
       "ck"},
      {"", "it_IT.UTF-8", "de_DE.UTF-8", "", "Chiudi"},
      {"fr:de", "", "nl_NL.UTF-8", "", "Retour"},
      {"xx:es", "", "", "", "Volver"},
      {"fr", "", "", "pt_PT", "Voltar"},
      {"fr", "", "", "en", "Cancel"},
      {"", "C", "de_DE.UTF-8", "", "Cancel"},
      {"", "", "", "", "Cancel"},
      {"ja", "", "", "", "Cancel"},
      {"sv", "", "", "", "Avbryt"},
  };
  for (const Case& c : cases) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::unsetenv("LC_MESSAGES");
      ::setenv("LANGUAGE", c.language, 1);
      ::setenv("LC_ALL", c.lc_all, 1);
      ::setenv("LANG", c.lang, 1);
      ChooseLanguage(c.code, ZZ_LOCALE_DIR);
      ::_exit(Message("button", "Cancel") == c.cancel ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "LANGUAGE=" << c.language << " LC_ALL=" << c.lc_all << " LANG=" << c.lang << " code "
        << c.code << " should give " << c.cancel;
  }
}

// A compiled catalogue cut short or pointing past its end is no catalogue: the game stays in
// English, and neither fails nor takes more memory than the file. Each damage is done to the
// build's French catalogue, copied into a locale folder of its own; each case runs in a child.
TEST(Catalogues, ADamagedCatalogueLeavesTheGameInEnglish) {
  const std::string french = testing::ReadTextFile(std::string(ZZ_LOCALE_DIR) + "/fr/LC_MESSAGES/" +
                                                   kMessageDomain + ".mo");
  ASSERT_GT(french.size(), 28u);
  const auto word = [](std::string& file, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) file[at + i] = static_cast<char>(value >> (8 * i));
  };
  const auto at = [&](size_t offset) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(french[offset + i]);
    return value;
  };
  const uint32_t count = at(8), originals = at(12), translations = at(16);
  struct Case {
    const char* damage;
    std::function<void(std::string&)> apply;
    const char* cancel;
  };
  const Case cases[] = {
      {"none", [](std::string&) {}, "Retour"},
      {"empty", [](std::string& f) { f.clear(); }, "Cancel"},
      {"cut in its header", [](std::string& f) { f.resize(10); }, "Cancel"},
      {"cut in its table of English", [&](std::string& f) { f.resize(originals + count * 4); },
       "Cancel"},
      {"cut before its last text", [](std::string& f) { f.resize(f.size() - 3); }, "Cancel"},
      {"not a catalogue", [&](std::string& f) { word(f, 0, 0x12345678); }, "Cancel"},
      {"a count past its end", [&](std::string& f) { word(f, 8, 0xFFFFFFFF); }, "Cancel"},
      {"its table of English past its end", [&](std::string& f) { word(f, 12, 0xFFFFFFF0); },
       "Cancel"},
      {"a translation past its end",
       [&](std::string& f) { word(f, translations + (count - 1) * 8 + 4, 0xFFFFFFF0); }, "Cancel"},
      {"a translation as long as memory",
       [&](std::string& f) { word(f, translations + (count - 1) * 8, 0xFFFFFFF0); }, "Cancel"},
  };
  testing::ScratchDir dir;
  std::filesystem::create_directories("locale/fr/LC_MESSAGES");
  const std::string locale = dir.path() + "/locale";
  for (const Case& c : cases) {
    std::string file = french;
    c.apply(file);
    testing::WriteTextFile(locale + "/fr/LC_MESSAGES/" + kMessageDomain + ".mo", file);
    const int status = testing::RunInChild([&] {
      ChooseLanguage("fr", locale);
      return Message("button", "Cancel") == c.cancel ? 0 : 1;
    });
    EXPECT_EQ(status, 0) << "a catalogue with damage \"" << c.damage << "\" should give "
                         << c.cancel;
  }
}

}  // namespace
}  // namespace zz
