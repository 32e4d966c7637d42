// The game in each language of po/: the headless runner, told the language, shows the
// catalogue's words on the screen, and in English the screen stays as it always was.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "desktop/png.h"
#include "platform/font.h"
#include "platform/messages.h"
#include "platform/screen.h"
#include "ui/alert.h"
#include "unit/catalogue_file.h"
#include "unit/files_scratch_dir.h"

namespace zz {
namespace {

// Opens the list of pictures and presses its Ok with no picture chosen: the alert that says so.
// Then prints to a printer that keeps timing out, so that the printing window stays open.
constexpr const char* kNoPictureScript =
    "seed 5\n"
    "host printer-fail 10 timeout\n"
    "wait 1500\n"
    "screenshot title.png\n"
    "key Enter\n"
    "wait 5000\n"
    "click 48 67    # new picture\n"
    "wait 3000\n"
    "screenshot list.png\n"
    "click 384 231  # Ok\n"
    "wait 1500\n"
    "screenshot alert.png\n"
    "key Enter\n"
    "wait 1000\n"
    "click 48 177   # print\n"
    "wait 1000\n"
    "screenshot printing.png\n"
    "key Esc\n"
    "wait 3000\n";

constexpr int kFace = 7;
constexpr int kWhite = 15;
constexpr int kRed = 4;

// Printing switched off in the settings: the print button's alert, with its letters beyond code
// page 437 in some languages ("A impressão está desligada!").
constexpr const char* kPrintingOffScript =
    "seed 5\n"
    "host settings no-print\n"
    "wait 1500\n"
    "key Enter\n"
    "wait 5000\n"
    "click 48 177   # print\n"
    "wait 1500\n"
    "screenshot off.png\n"
    "key Enter\n"
    "wait 1000\n";

int RunInLanguage(const std::string& language, const char* script = kNoPictureScript) {
  const std::string runner = std::string(ZZ_BIN_DIR) + "/zigzaggo-script";
  testing::WriteTextFile("play.txt", script);
  const std::string option = language.empty() ? "" : " --language " + language;
  // The environment's language is the desktop's choice; the runner keeps to its option.
  const std::string command = "LANGUAGE=nl BLASTER='A220 I7 D1' " + runner + " play.txt" + option +
                              " --log log.txt >out.txt 2>err.txt";
  const int raw = std::system(command.c_str());
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

IndexedImage Shot(const std::string& file) {
  IndexedImage shot;
  std::string error;
  EXPECT_TRUE(ReadIndexedPng(file, {}, shot, error)) << error;
  return shot;
}

// The left edge of a text column, from 1.
int ColumnX(int column) {
  return (column - 1) * 8;
}

// Where the screen does not show the text in the font's cells from pixel x in row `row`, the
// first such character; -1 when every cell is the text's glyph in `ink` on `paper`.
int FirstMismatch(const IndexedImage& shot, const std::string& cp437, int row, int x,
                  int font_height, int ink, int paper) {
  size_t at = 0;
  for (int i = 0; at < cp437.size(); ++i) {
    const uint8_t* glyph = FontGlyph(font_height, NextGlyph(cp437, at));
    const int x0 = x + i * 8;
    const int y0 = (row - 1) * font_height;
    for (int y = 0; y < font_height; ++y) {
      for (int x = 0; x < 8; ++x) {
        const int want = (glyph[y] & (0x80 >> x)) ? ink : paper;
        if (shot.pixels[static_cast<size_t>((y0 + y) * kScreenWidth + x0 + x)] != want) {
          return static_cast<int>(i);
        }
      }
    }
  }
  return -1;
}

// The words of one language as the screen holds them: the catalogue's, in code page 437.
// The alert's text is one sentence; the box shows it parted at its line break.
struct Words {
  std::string alert, line1, line2, oops, ok, cancel, title, printing;
};

Words WordsOf(const std::string& language) {
  Words w{"You didn't select\na picture!",
          "You didn't select",
          "a picture!",
          "Oops",
          "Ok",
          "Cancel",
          "Join the dots!",
          "Printing - Press Esc To Stop"};
  if (language == "en") return w;
  const auto entries = testing::ReadCatalogue(std::string(ZZ_PO_DIR) + "/" + language + ".po");
  const auto take = [&](const char* context, std::string& text) {
    for (const auto& e : entries) {
      if (e.context == context && e.english == text && !e.translation.empty()) {
        Cp437FromUtf8(e.translation, text);
        return;
      }
    }
    ADD_FAILURE() << language << " does not translate \"" << text << "\"";
  };
  take("alert", w.alert);
  const size_t end = w.alert.find('\n');
  EXPECT_NE(end, std::string::npos) << language << ": the alert has two lines: " << w.alert;
  w.line1 = w.alert.substr(0, end);
  w.line2 = end == std::string::npos ? "" : w.alert.substr(end + 1);
  take("button", w.oops);
  take("button", w.ok);
  take("button", w.cancel);
  take("title", w.title);
  take("printing", w.printing);
  return w;
}

class Languages : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    std::filesystem::copy(ZZ_GAME_DATA_DIR, dir_.path(),
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::overwrite_existing);
  }
  testing::ScratchDir dir_;
};

TEST_P(Languages, TheRunnerShowsTheLanguagesWordsOnTheScreen) {
  const std::string language = GetParam();
  ASSERT_EQ(RunInLanguage(language), 0) << language;
  const Words w = WordsOf(language);

  // The alert: its sentence parted at its line break into its two lines, each one column right
  // of centre beside the icon, its caption centred.
  const IndexedImage alert = Shot("alert.png");
  ASSERT_FALSE(w.line1.empty()) << language;
  ASSERT_FALSE(w.line2.empty()) << language;
  const int n1 = GlyphCount(w.line1);
  const int n2 = GlyphCount(w.line2);
  const int nc = GlyphCount(w.oops);
  EXPECT_EQ(FirstMismatch(alert, w.line1, 13, ColumnX(AlertTextColumn(n1) + 1), 16, kWhite, kFace),
            -1)
      << language << ": " << w.line1;
  EXPECT_EQ(FirstMismatch(alert, w.line2, 14, ColumnX(AlertTextColumn(n2) + 1), 16, kWhite, kFace),
            -1)
      << language << ": " << w.line2;
  // The caption centred on x 320 exactly, also when it has an odd length ("¡Ups!").
  EXPECT_EQ(FirstMismatch(alert, w.oops, 18, 320 - 4 * nc, 16, kWhite, kFace), -1)
      << language << ": " << w.oops;

  // The list's buttons, 64 pixels wide from x 352: each caption centred on x 384 exactly
  // ("Terug" starts half a cell along).
  const IndexedImage list = Shot("list.png");
  const auto centred = [](const std::string& s) { return 384 - 4 * GlyphCount(s); };
  EXPECT_EQ(FirstMismatch(list, w.ok, 15, centred(w.ok), 16, kWhite, kFace), -1) << w.ok;
  EXPECT_EQ(FirstMismatch(list, w.cancel, 17, centred(w.cancel), 16, kWhite, kFace), -1)
      << w.cancel;

  // The title picture's line beside the version, red on white in the 8x14 font.
  const IndexedImage title = Shot("title.png");
  EXPECT_EQ(FirstMismatch(title, w.title, 25, ColumnX(33), 14, kRed, kWhite), -1) << w.title;

  // The printing window's line, centred on the 28 columns from column 33 that the English fills.
  const IndexedImage printing = Shot("printing.png");
  const int column = 33 + (28 - GlyphCount(w.printing)) / 2;
  EXPECT_EQ(FirstMismatch(printing, w.printing, 27, ColumnX(column), 16, kWhite, kFace), -1)
      << w.printing;
}

// The alert of printing switched off, in the language's words, each letter in its glyph, also
// those code page 437 lacks.
TEST_P(Languages, ThePrintingOffAlertShowsEveryLetter) {
  const std::string language = GetParam();
  ASSERT_EQ(RunInLanguage(language, kPrintingOffScript), 0) << language;
  std::string text = "Printing has been\nswitched off!";
  if (language != "en") {
    for (const auto& e : testing::ReadCatalogue(std::string(ZZ_PO_DIR) + "/" + language + ".po")) {
      if (e.context == "alert" && e.english == text) {
        EXPECT_TRUE(Cp437FromUtf8(e.translation, text)) << language << ": a letter has no glyph";
      }
    }
  }
  const size_t end = text.find('\n');
  ASSERT_NE(end, std::string::npos) << text;
  const std::string line1 = text.substr(0, end);
  const std::string line2 = text.substr(end + 1);
  const IndexedImage off = Shot("off.png");
  EXPECT_EQ(FirstMismatch(off, line1, 13, ColumnX(AlertTextColumn(GlyphCount(line1)) + 1), 16,
                          kWhite, kFace),
            -1)
      << language << ": " << Utf8FromCp437(line1);
  EXPECT_EQ(FirstMismatch(off, line2, 14, ColumnX(AlertTextColumn(GlyphCount(line2)) + 1), 16,
                          kWhite, kFace),
            -1)
      << language << ": " << Utf8FromCp437(line2);
}

// English and every language of po/LINGUAS.
std::vector<std::string> EveryLanguage() {
  std::vector<std::string> codes = testing::CatalogueLanguages(ZZ_PO_DIR);
  codes.insert(codes.begin(), "en");
  return codes;
}

INSTANTIATE_TEST_SUITE_P(EveryLanguage, Languages, ::testing::ValuesIn(EveryLanguage()),
                         [](const auto& info) { return info.param; });

class EnglishScreens : public Languages {};

// English needs no catalogue: told nothing, told "en" or told a language it has no catalogue
// for, the runner draws the very same screens.
TEST_F(EnglishScreens, StayTheSameWithOrWithoutALanguage) {
  std::vector<std::vector<uint8_t>> shots[3];
  const char* runs[] = {"", "en", "xx"};
  for (int r = 0; r < 3; ++r) {
    ASSERT_EQ(RunInLanguage(runs[r]), 0) << runs[r];
    for (const char* file : {"title.png", "list.png", "alert.png", "printing.png"}) {
      shots[r].push_back(Shot(file).pixels);
    }
  }
  for (int r = 1; r < 3; ++r) {
    for (size_t s = 0; s < shots[0].size(); ++s) {
      EXPECT_TRUE(shots[r][s] == shots[0][s]) << "run \"" << runs[r] << "\", screen " << s;
    }
  }
}

class LanguageOfTheEnvironment : public Languages {};

// The first line of the text screen that the game shows when the sound card's setting is
// missing, in the language's words (UTF-8, as the log keeps the text screen).
std::string NoBlasterLine(const std::string& language) {
  std::string english = "SoundBlaster found but no BLASTER environment variable found!";
  if (language == "en") return english;
  for (const auto& e : testing::ReadCatalogue(std::string(ZZ_PO_DIR) + "/" + language + ".po")) {
    if (e.context == "text screen" && e.english == english) return e.translation;
  }
  ADD_FAILURE() << language << " does not translate \"" << english << "\"";
  return english;
}

// The runner on an environment of nothing but the locale variables given, whatever locales the
// system has installed: told a language, or told "" to follow the desktop as the game in its
// window does, it shows that language's words on its text screen.
TEST_F(LanguageOfTheEnvironment, TheGameSpeaksItWithoutTheSystemsLocales) {
  struct Case {
    const char* environment;
    const char* code;
    const char* language;  // the catalogue whose words show
  };
  const Case cases[] = {
      {"LC_ALL=C", "fr", "fr"},
      {"", "de", "de"},
      {"LANGUAGE=nl", "pt_BR", "pt_BR"},
      {"LANG=pt_BR.UTF-8", "", "pt_BR"},
      {"", "pt_PT.UTF-8", "pt"},
      {"LANG=fr_FR.UTF-8", "", "fr"},
      {"LC_ALL=C.UTF-8 LANGUAGE=it_IT.UTF-8@euro", "", "it"},
      {"LANGUAGE=xx:es", "", "es"},
      {"LANGUAGE=xx:de_AT:fr", "", "de"},
      {"LANGUAGE=xx:en_GB:es", "", "en"},
      {"LC_ALL=POSIX LANG=de_DE.UTF-8", "", "en"},
  };
  const std::string runner = std::string(ZZ_BIN_DIR) + "/zigzaggo-script";
  testing::WriteTextFile("play.txt", "wait 1000\n");
  for (const Case& c : cases) {
    // No BLASTER: the game says so on the text screen before it starts.
    const std::string command = "env -i " + std::string(c.environment) + " " + runner +
                                " play.txt --language '" + c.code + "' --log log.txt >out.txt";
    const int raw = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << command;
    std::ifstream log("log.txt");
    std::string first;
    std::getline(log, first);
    EXPECT_EQ(first, "0 text " + NoBlasterLine(c.language))
        << c.environment << " --language '" << c.code << "'";
  }
}

}  // namespace
}  // namespace zz
