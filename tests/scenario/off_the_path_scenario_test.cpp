// Off the path a tester walks: a settings line the game cannot use, the text screen typed on in
// the window, fatal messages that stay and end with a failure status, and the parents' limits
// on printing. The real game through the headless runner, as a script plays it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "desktop/png.h"
#include "platform/font.h"
#include "platform/host/headless/script.h"
#include "platform/messages.h"
#include "platform/screen.h"
#include "scenario/game_run.h"
#include "scenario/picture_fixtures.h"
#include "unit/files_scratch_dir.h"

namespace zz {
namespace {

// A folder with the runs' title picture, for the runner to play in.
class OffThePath : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::WritePictureFile(dir_.path(), "TITLE.TNY",
                              testing::PackedPicture(testing::TitleImage()));
  }
  // Runs the script; `ok` false when the runner failed.
  ScriptResult Run(const std::string& script) {
    ScriptOptions options;
    options.echo_text = false;
    options.languages = LanguagesIn(ZZ_LOCALE_DIR);
    ScriptResult result;
    EXPECT_EQ(RunScript("host env TEMP " + dir_.path() + "\n" + script, options, result, RunGame),
              0)
        << result.error;
    return result;
  }
  static bool Logged(const ScriptResult& r, const std::string& event) {
    return std::any_of(r.log.begin(), r.log.end(),
                       [&](const LogRecord& record) { return record.event == event; });
  }
  static int64_t TimeOf(const ScriptResult& r, const std::string& event) {
    for (const LogRecord& record : r.log) {
      if (record.event == event) return record.ms;
    }
    return -1;
  }
  static IndexedImage Shot(const std::string& name) {
    IndexedImage image;
    std::string error;
    EXPECT_TRUE(ReadIndexedPng(name, {}, image, error)) << error;
    return image;
  }
  static int At(const IndexedImage& image, int x, int y) {
    return image.pixels.at(static_cast<size_t>(y * image.width + x));
  }
  // Whether the text screen's cell (1-based row and column) shows the character.
  static bool CellShows(const IndexedImage& image, int row, int column, uint8_t ch) {
    const uint8_t* glyph = FontGlyph(16, ch);
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 8; ++x) {
        const bool ink = (glyph[y] & (0x80 >> x)) != 0;
        const int shown =
            At(image, (column - 1) * 8 + x, kTextScreenTop + (row - 1) * 16 + y) == kTextInk;
        if (ink != (shown != 0)) return false;
      }
    }
    return true;
  }

  // Whether the cell shows the cursor alone: its underline on the last two scan lines.
  static bool CursorIn(const IndexedImage& image, int row, int column) {
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 8; ++x) {
        const bool ink =
            At(image, (column - 1) * 8 + x, kTextScreenTop + (row - 1) * 16 + y) == kTextInk;
        if (ink != (y >= 14)) return false;
      }
    }
    return true;
  }

  testing::ScratchDir dir_;
};

// The alert that names the first settings line skipped.
std::string SettingsAlert(int line) {
  return "alert Your settings: line / " + std::to_string(line) + " was skipped!";
}

TEST_F(OffThePath, ASettingsLineTheGameCannotUseIsSkippedAndToldOnceItIsUp) {
  struct Case {
    const char* lines;  // the settings file, lines parted by '|'
    int skipped;        // the first line skipped, 0 for none
  };
  const Case cases[] = {
      {"sound loud", 1},
      {"Sound Off", 0},
      {"fullscreen = yes", 0},
      {"volume 3", 1},
      {"FULLSCREEN", 0},
      {"window-scale 99", 1},
      {"print-delay soon", 1},
      {"", 0},
      {"# mine|sound off||window-scale 99|volume 3", 4},
      // A language the game has no words for is skipped; one it has, in the forms a desktop
      // writes it, is taken.
      {"language klingon", 1},
      {"fullscreen|language francais", 2},
      {"language xx:yy", 1},
      {"language fr_FR.UTF-8", 0},
      {"language pt_BR", 0},
      {"language pt:es", 0},
      {"language xx:de", 0},
      {"language en", 0},
      {"language C", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    std::string settings;
    std::string lines = c.lines;
    for (size_t from = 0;;) {
      const size_t bar = lines.find('|', from);
      settings += "host settings " + lines.substr(from, bar - from) + "\n";
      if (bar == std::string::npos) break;
      from = bar + 1;
    }
    const ScriptResult r = Run(settings + "wait 100\nkey Enter\nwait 1500\nscreenshot up.png\n");
    const bool alert = c.skipped > 0;
    EXPECT_EQ(Logged(r, SettingsAlert(c.skipped)), alert);
    // The alert comes after the title, over the main screen: its grey face in the middle.
    const IndexedImage up = Shot("up.png");
    EXPECT_EQ(At(up, 370, 260), alert ? 7 : 15);
    if (alert) {
      EXPECT_GT(TimeOf(r, SettingsAlert(c.skipped)), TimeOf(r, "mode graphics"));
      EXPECT_EQ(testing::LoggedEvents(
                    r.log, "settings skipped settings line " + std::to_string(c.skipped) + ": ")
                    .size(),
                1u);
    }
  }
}

TEST_F(OffThePath, TheSettingsAlertNamesItsLineInThePlayersLanguage) {
  // The same alert drawn in English and in French, and left as screenshots for a look.
  for (const char* language : {"en", "fr"}) {
    SCOPED_TRACE(language);
    ChooseLanguage(language, ZZ_LOCALE_DIR);
    const ScriptResult r =
        Run("host settings fullscreen\nhost settings language klingon\n"
            "wait 100\nkey Enter\nwait 1500\nscreenshot settings-alert-" +
            std::string(language) + ".png\n");
    const std::string expected = std::string(language) == "fr"
                                     ? "alert Dans tes r\xC3\xA9glages, / ligne 2 saut\xC3\xA9"
                                       "e !"
                                     : "alert Your settings: line / 2 was skipped!";
    EXPECT_TRUE(Logged(r, expected));
    EXPECT_EQ(At(Shot(std::string("settings-alert-") + language + ".png"), 370, 260), 7);
  }
  ChooseLanguage("en", ZZ_LOCALE_DIR);
}

TEST_F(OffThePath, TheTextScreenIsDrawnAndTypedOnInTheWindow) {
  // A card and no settings for it: the five lines, and the game waits for Enter typed in the
  // window.
  const ScriptResult r =
      Run("host env BLASTER\n"
          "host text-keys\n"
          "wait 3000\n"
          "screenshot waiting.png\n"
          "key h\nkey i\nkey Backspace\n"
          "wait 50\n"
          "screenshot typed.png\n"
          "key Enter\n"
          "wait 1000\n"
          "screenshot after.png\n");
  const IndexedImage waiting = Shot("waiting.png");
  const std::string first = "SoundBlaster found but no BLASTER environment variable found!";
  for (size_t i = 0; i < first.size(); ++i) {
    ASSERT_TRUE(CellShows(waiting, 1, static_cast<int>(i) + 1, static_cast<uint8_t>(first[i])))
        << i;
  }
  const std::string last = "Press <Enter> to continue";
  for (size_t i = 0; i < last.size(); ++i) {
    ASSERT_TRUE(CellShows(waiting, 5, static_cast<int>(i) + 1, static_cast<uint8_t>(last[i])));
  }
  EXPECT_TRUE(CellShows(waiting, 6, 1, '?'));
  // The cursor's underline after the prompt "? ", on the last two scan lines of its cell.
  EXPECT_TRUE(CursorIn(waiting, 6, 3));
  // Nothing above or below the 25 rows.
  EXPECT_EQ(*std::max_element(waiting.pixels.begin(),
                              waiting.pixels.begin() + kTextScreenTop * kScreenWidth),
            0);
  // Still waiting three seconds on: the title has not opened.
  EXPECT_GT(TimeOf(r, "mode graphics"), 3000);

  const IndexedImage typed = Shot("typed.png");
  EXPECT_TRUE(CellShows(typed, 6, 3, 'h'));
  EXPECT_TRUE(CursorIn(typed, 6, 4));  // "i" rubbed out, the cursor back on its cell
  EXPECT_TRUE(Logged(r, "text ? h"));

  // Enter goes on to the title, in graphics.
  const IndexedImage after = Shot("after.png");
  EXPECT_EQ(At(after, testing::kTitleLeft + 10, testing::kTitleTop + 10), 11);
}

TEST_F(OffThePath, AFatalMessageStaysOnScreenAndEndsWithAFailureStatus) {
  struct Case {
    const char* name;
    std::string script;
    std::string message;
    int64_t ends_by_ms;  // the end, from the message
    int64_t ends_after_ms;
    bool text_screen;  // on the text screen (else on the graphics screen, over the title)
  };
  const Case cases[] = {
      // No display: the message, the failure, and nothing to wait on.
      {"no display", "host no-display\n", "Sorry, this program must be run in VGA mode.", 5, 0,
       true},
      {"no mouse", "host no-mouse\nwait 10000\n", "Sorry, a mouse is required for this program",
       5100, 4900, true},
      // Settings the card refuses, met by the title's greeting: on screen five seconds...
      {"card settings", "host env BLASTER A220 I7 D9\nwait 10000\n", "Bad DMA Channel specified!",
       5100, 4900, false},
      // ... or until a key.
      {"card settings and a key", "host env BLASTER A220 I7 D9\nwait 1000\nkey Enter\n",
       "Bad DMA Channel specified!", 1100, 900, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::WriteTextFile("FANFARE.WAV", "RIFF");
    testing::WriteTextFile("STARTUP.WAV", "RIFF");
    const ScriptResult r = Run(c.script);
    EXPECT_EQ(r.game_status, kFatalExitStatus);
    EXPECT_FALSE(r.script_ended);
    const int64_t said = TimeOf(r, "error " + c.message);
    ASSERT_GE(said, 0);
    EXPECT_EQ(Logged(r, "text " + c.message), c.text_screen);
    const int64_t ended = r.end_us / 1000;
    EXPECT_LE(ended - said, c.ends_by_ms);
    EXPECT_GE(ended - said, c.ends_after_ms);
  }
}

TEST_F(OffThePath, ParentsCanSwitchPrintingOffOrSpaceThePrintsOut) {
  // The print button at (48, 177); a page takes the headless printer about 4.4 s.
  const std::string print = "click 48 177\nwait 8000\nkey Enter\nwait 500\n";
  {
    const ScriptResult r = Run("host settings no-print\nkey Enter\nwait 1000\n" + print);
    EXPECT_TRUE(Logged(r, "alert Printing has been / switched off!"));
    EXPECT_FALSE(Logged(r, "print end 0"));
    EXPECT_EQ(testing::LoggedEvents(r.log, "print end ").size(), 0u);
  }
  {
    const ScriptResult r = Run("host settings print-delay 60\nkey Enter\nwait 1000\n" + print +
                               print + "wait 60000\n" + print);
    // The first and the third print; the second, seconds after the first, is refused.
    EXPECT_EQ(testing::LoggedEvents(r.log, "print end ").size(), 2u);
    EXPECT_TRUE(Logged(r, "alert Please wait a little / before printing!"));
    EXPECT_EQ(testing::LoggedEvents(r.log, "print refused").size(), 1u);
  }
}

}  // namespace
}  // namespace zz
