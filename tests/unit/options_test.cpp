/*
 * Checks how game options are read from command-line arguments and from settings text, and how the
 * game's file paths are worked out. Both readers fill the same GameOptions, so call order decides:
 * settings go in first, then the command line overwrites what it names. A wrong argument gets the
 * command line refused with one message, while a wrong settings line is skipped and reported and
 * the rest still applies. Language codes are checked against a LanguageCheck if one is passed,
 * otherwise only by their form.
 */
#include "desktop/options.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "unit/files_scratch_dir.h"

namespace zz {
namespace {

TEST(Options, TheCommandLineSetsEachChoice) {
  struct Case {
    std::vector<std::string> args;
    bool fullscreen;
    int scale;
    SoundChoice sound;
    bool music;
    std::string printer;
  };
  // The first row pins the defaults: windowed, scale 0, sound card, music on, no printer. A value
  // may be the next argument or follow an equals sign, and a repeated option takes its last value,
  // so off then card gives card.
  const Case cases[] = {
      {{}, false, 0, SoundChoice::kCard, true, ""},
      {{"--fullscreen"}, true, 0, SoundChoice::kCard, true, ""},
      {{"--window-scale", "3"}, false, 3, SoundChoice::kCard, true, ""},
      {{"--window-scale=16"}, false, 16, SoundChoice::kCard, true, ""},
      {{"--sound", "speaker"}, false, 0, SoundChoice::kSpeaker, true, ""},
      {{"--sound=off"}, false, 0, SoundChoice::kOff, true, ""},
      {{"--sound", "off", "--sound", "card"}, false, 0, SoundChoice::kCard, true, ""},
      {{"--no-music"}, false, 0, SoundChoice::kCard, false, ""},
      {{"--printer", "/dev/usb/lp0"}, false, 0, SoundChoice::kCard, true, "/dev/usb/lp0"},
      {{"--printer=out.prn", "--fullscreen", "--window-scale", "1", "--no-music"},
       true,
       1,
       SoundChoice::kCard,
       false,
       "out.prn"},
  };
  for (const Case& c : cases) {
    GameOptions o;
    std::string error;
    ASSERT_EQ(ParseCommandLine(c.args, o, error), OptionsOutcome::kPlay) << error;
    EXPECT_EQ(o.fullscreen, c.fullscreen);
    EXPECT_EQ(o.window_scale, c.scale);
    EXPECT_EQ(o.sound, c.sound);
    EXPECT_EQ(o.music, c.music);
    EXPECT_EQ(o.printer, c.printer);
  }
  GameOptions o;
  std::string error;
  ASSERT_EQ(ParseCommandLine({"--record", "session.txt"}, o, error), OptionsOutcome::kPlay);
  EXPECT_EQ(o.record, "session.txt");
}

TEST(Options, HelpAndVersionComeBeforeAnythingElse) {
  GameOptions o;
  std::string error;
  EXPECT_EQ(ParseCommandLine({"--help"}, o, error), OptionsOutcome::kHelp);
  EXPECT_EQ(ParseCommandLine({"-h"}, o, error), OptionsOutcome::kHelp);
  EXPECT_EQ(ParseCommandLine({"--version"}, o, error), OptionsOutcome::kVersion);
  // --bogus alone is refused, yet here the result is kHelp: a request for help outranks a mistake
  // later in the line.
  EXPECT_EQ(ParseCommandLine({"--fullscreen", "--help", "--bogus"}, o, error),
            OptionsOutcome::kHelp);
  const std::string help = OptionsHelp();
  // Searched as plain substrings, so the layout of the help may change, but these names and value
  // words must stay.
  for (const char* name :
       {"--fullscreen", "--window-scale N", "--sound card", "--sound speaker", "--sound off",
        "--no-music", "--printer DEST", "--no-print", "--print-delay SECONDS", "--language CODE",
        "--help", "--version", "zigzaggo.conf"}) {
    EXPECT_NE(help.find(name), std::string::npos) << name;
  }
}

TEST(Options, WrongOptionsAndValuesAreRefusedInOneLine) {
  struct Case {
    std::vector<std::string> args;
    std::string reason;
  };
  // A missing value and an empty one are told apart: --window-scale with nothing after it needs a
  // value, while --window-scale= passes an empty string and gets the range message. 0 and 17 lie
  // just outside the range, and 2x is not cut down to 2.
  const Case cases[] = {
      {{"--bogus"}, "unknown option \"--bogus\""},
      {{"fullscreen"}, "unknown option \"fullscreen\""},
      {{"-f"}, "unknown option \"-f\""},
      {{"--fullscreen=yes"}, "--fullscreen takes no value"},
      {{"--window-scale"}, "--window-scale needs a value"},
      {{"--window-scale", "0"}, "--window-scale takes a whole number from 1 to 16, not \"0\""},
      {{"--window-scale", "17"}, "--window-scale takes a whole number from 1 to 16, not \"17\""},
      {{"--window-scale=2x"}, "--window-scale takes a whole number from 1 to 16, not \"2x\""},
      {{"--window-scale="}, "--window-scale takes a whole number from 1 to 16, not \"\""},
      {{"--sound", "loud"}, "--sound takes card, speaker or off, not \"loud\""},
      {{"--sound"}, "--sound needs a value"},
      {{"--printer="}, "--printer needs a device or file"},
      {{"--print-delay", "-1"},
       "--print-delay takes a number of seconds from 0 to 86400, not \"-1\""},
      {{"--no-print=yes"}, "--no-print takes no value"},
      {{"--language"}, "--language needs a value"},
      {{"--language", "fr FR"}, "--language takes a code such as fr or de, not \"fr FR\""},
      {{"--language=../fr"}, "--language takes a code such as fr or de, not \"../fr\""},
      {{"--record"}, "--record needs a value"},
      {{"--record="}, "--record needs a file name"},
  };
  for (const Case& c : cases) {
    GameOptions o;
    std::string error;
    EXPECT_EQ(ParseCommandLine(c.args, o, error), OptionsOutcome::kRefused) << c.args[0];
    EXPECT_EQ(error, c.reason);
    EXPECT_EQ(error.find('\n'), std::string::npos);
  }
}

TEST(Options, ALanguageIsTakenOnlyWhenTheGameHasWordsForIt) {
  const LanguageCheck languages = LanguagesIn(ZZ_LOCALE_DIR);
  EXPECT_EQ(languages.names,
            "en, ca, cs, de, el, es, fr, id, it, nl, pl, pt, pt_BR, ru, sv, tr, uk");
  // Region and encoding suffixes do not stand in the way: nl_BE is served by nl and de_DE@euro by
  // de. In a colon list one known language is enough, so xx:de passes, and C and POSIX are taken
  // as well.
  for (const char* code : {"fr", "fr_FR.UTF-8", "de_DE@euro", "pt_BR", "pt:es", "xx:de", "en",
                           "en_GB.UTF-8", "C", "POSIX", "nl_BE"}) {
    GameOptions o;
    std::string error;
    EXPECT_EQ(ParseCommandLine({"--language", code}, o, error, languages), OptionsOutcome::kPlay)
        << code << ": " << error;
    // The code is stored as it was given, not shortened to the catalogue that matched.
    EXPECT_EQ(o.language, code);
  }
  // francais begins with fr but is no match, as a code is not accepted for its first letters, and
  // xx:yy has no known language in its list.
  for (const char* code : {"klingon", "francais", "xx:yy", "tlh_KL.UTF-8"}) {
    GameOptions o;
    std::string error;
    EXPECT_EQ(ParseCommandLine({"--language", code}, o, error, languages), OptionsOutcome::kRefused)
        << code;
    EXPECT_EQ(error, std::string("--language takes one of en, ca, cs, de, el, es, fr, id, it, nl, "
                                 "pl, pt, pt_BR, ru, sv, tr, uk, not \"") +
                         code + "\"");
    EXPECT_EQ(o.language, "");
  }
  // Without catalogues only English is had.
  GameOptions o;
  std::string error;
  EXPECT_EQ(ParseCommandLine({"--language=fr"}, o, error, LanguagesIn("")),
            OptionsOutcome::kRefused);
  EXPECT_EQ(error, "--language takes one of en, not \"fr\"");
  // Without a check every code of a language's form is taken, as before.
  EXPECT_EQ(ParseCommandLine({"--language=klingon"}, o, error), OptionsOutcome::kPlay);
}

TEST(Options, ASkippedSettingsLineIsKnownByItsNumber) {
  GameOptions o;
  const std::vector<SkippedSetting> skipped =
      ParseSettingsLines("# mine\nfullscreen\n\nlanguage francais\nsound loud\nlanguage fr_FR\n",
                         "zigzaggo.conf", o, LanguagesIn(ZZ_LOCALE_DIR));
  ASSERT_EQ(skipped.size(), 2u);
  EXPECT_EQ(skipped[0].line, 4);
  EXPECT_EQ(skipped[0].why,
            "zigzaggo.conf line 4: language takes one of en, ca, cs, de, el, es, fr, id, it, nl, "
            "pl, pt, pt_BR, ru, sv, tr, uk, not "
            "\"francais\"");
  EXPECT_EQ(skipped[1].line, 5);
  EXPECT_TRUE(o.fullscreen);
  EXPECT_EQ(o.language, "fr_FR");
}

TEST(Options, TheSettingsFileTakesTheSameOptions) {
  GameOptions o;
  // The lines vary the spelling: a space or an equals sign before the value, a Windows line
  // ending, leading spaces and tabs, a comment after the value. An empty result means that no line
  // was skipped.
  EXPECT_TRUE(ParseSettingsText("# my child's settings\n"
                                "\n"
                                "fullscreen\n"
                                "window-scale = 2\r\n"
                                "  sound speaker   # no card here\n"
                                "\tno-music\t\n"
                                "printer=/dev/usb/lp0\n"
                                "no-print\n"
                                "print-delay 30\n"
                                "language de\n",
                                "zigzaggo.conf", o)
                  .empty());
  EXPECT_EQ(o.language, "de");
  EXPECT_TRUE(o.fullscreen);
  EXPECT_EQ(o.window_scale, 2);
  EXPECT_EQ(o.sound, SoundChoice::kSpeaker);
  EXPECT_FALSE(o.music);
  EXPECT_EQ(o.printer, "/dev/usb/lp0");
  EXPECT_FALSE(o.print);
  EXPECT_EQ(o.print_delay_s, 30);

  // The command line, read after the file, wins.
  std::string error;
  // Parsed into the same o, so only the named options change: sound goes from speaker to card and
  // the scale from 2 to 4, while fullscreen keeps the file's value.
  ASSERT_EQ(ParseCommandLine({"--sound", "card", "--window-scale=4", "--language", "pt_PT.UTF-8"},
                             o, error),
            OptionsOutcome::kPlay);
  EXPECT_EQ(o.language, "pt_PT.UTF-8");
  EXPECT_EQ(o.sound, SoundChoice::kCard);
  EXPECT_EQ(o.window_scale, 4);
  EXPECT_TRUE(o.fullscreen);
}

TEST(Options, SettingsAreReadInAnyCaseAndFlagsMaySayYesOrNo) {
  GameOptions o;
  // Names and values are matched without regard to case. A negative flag set to no cancels out:
  // No-Music = No leaves music on.
  EXPECT_TRUE(
      ParseSettingsText("Sound Off\nFULLSCREEN = yes\nNo-Music = No\nWindow-Scale=3\n", "a.conf", o)
          .empty());
  EXPECT_EQ(o.sound, SoundChoice::kOff);
  EXPECT_TRUE(o.fullscreen);
  EXPECT_TRUE(o.music);
  EXPECT_EQ(o.window_scale, 3);
}

TEST(Options, ALineThatCannotBeUsedIsSkippedAndNamedWithItsFileAndLine) {
  struct Case {
    std::string text;
    std::string reason;
  };
  // The last text is joined from pieces because a C string would end at the zero byte. Its first
  // 11 bytes are "sound " (6), the escape (1), "[2J" (3) and 01h (1); then come one zero byte and
  // x.
  const Case cases[] = {
      {"fullscreen\nsound = loud\n",
       "a.conf line 2: sound takes card, speaker or off, not \"loud\""},
      {"\n\nvolume 3\n", "a.conf line 3: unknown setting \"volume\""},
      {"fullscreen maybe\n", "a.conf line 1: fullscreen takes yes or no, not \"maybe\""},
      {"window-scale =\n", "a.conf line 1: window-scale needs a value"},
      {"window-scale 99\n",
       "a.conf line 1: window-scale takes a whole number from 1 to 16, not \"99\""},
      {"print-delay soon\n",
       "a.conf line 1: print-delay takes a number of seconds from 0 to 86400, not \"soon\""},
      {"help\n", "a.conf line 1: unknown setting \"help\""},
      // A session is recorded only when the command line asks for it.
      {"record session.txt\n", "a.conf line 1: unknown setting \"record\""},
      // The line is shown as it can be read on one line, whatever bytes it holds.
      {std::string("sound \x1b[2J\x01", 11) + std::string(1, '\0') + "x\n",
       "a.conf line 1: sound takes card, speaker or off, not \"\\x1b[2J\\x01\\x00x\""},
  };
  for (const Case& c : cases) {
    GameOptions o;
    // Neither the default 0 nor a value from the table, so a bad window-scale line that changed or
    // reset the field would show.
    o.window_scale = 5;
    const std::vector<std::string> skipped =
        ParseSettingsText(c.text + "sound speaker\n", "a.conf", o);
    ASSERT_EQ(skipped.size(), 1u) << c.text;
    EXPECT_EQ(skipped[0], c.reason);
    // The lines after it are still read, and what the wrong line named keeps its value.
    EXPECT_EQ(o.sound, SoundChoice::kSpeaker) << c.text;
    EXPECT_EQ(o.window_scale, 5) << c.text;
  }
}

TEST(Options, OnlyASmallPlainFileIsReadAsTheSettings) {
  testing::ScratchDir dir;
  const std::string& base = dir.path();
  std::string text;
  std::string error;
  // None at all: nothing to read, nothing to say.
  EXPECT_TRUE(ReadSettingsFile(base + "/missing.conf", text, error));
  EXPECT_TRUE(text.empty());

  testing::WriteTextFile(base + "/good.conf", "sound off\n");
  EXPECT_TRUE(ReadSettingsFile(base + "/good.conf", text, error)) << error;
  EXPECT_EQ(text, "sound off\n");

  testing::WriteTextFile(base + "/big.conf", std::string(kMaxSettingsBytes + 1, '#'));
  EXPECT_FALSE(ReadSettingsFile(base + "/big.conf", text, error));
  EXPECT_NE(error.find("longer than a settings file"), std::string::npos) << error;
  // A 2 GB file, sparse, is refused without being read.
  testing::WriteTextFile(base + "/huge.conf", "sound off\n");
  // The file starts with a valid setting, so only its size can get it refused. 2 << 30 is
  // 2147483648, one more than a signed 32-bit number holds, so a size kept in one would not fit.
  std::filesystem::resize_file(base + "/huge.conf", uintmax_t{2} << 30);
  EXPECT_FALSE(ReadSettingsFile(base + "/huge.conf", text, error));
  // A refused read leaves no text behind, though good.conf had put some in this same string.
  EXPECT_TRUE(text.empty());
  testing::WriteTextFile(base + "/just.conf", std::string(kMaxSettingsBytes, '#'));
  EXPECT_TRUE(ReadSettingsFile(base + "/just.conf", text, error)) << error;

  std::filesystem::create_directory(base + "/folder.conf");
  EXPECT_FALSE(ReadSettingsFile(base + "/folder.conf", text, error));
  EXPECT_NE(error.find("not a plain file"), std::string::npos) << error;

  // A pipe with no writer, and a link to an endless device: neither holds the game.
  ASSERT_EQ(::mkfifo((base + "/pipe.conf").c_str(), 0600), 0);
  // Opening a pipe for reading normally waits for a writer, so a plain blocking open would hang
  // the test instead of failing it.
  EXPECT_FALSE(ReadSettingsFile(base + "/pipe.conf", text, error));
  EXPECT_NE(error.find("not a plain file"), std::string::npos) << error;
  // The link leads to a device whose data never ends, so reading up to the end of the file would
  // not finish.
  std::filesystem::create_symlink("/dev/zero", base + "/zero.conf");
  EXPECT_FALSE(ReadSettingsFile(base + "/zero.conf", text, error));
  EXPECT_TRUE(text.empty());
}

TEST(Options, APrintDestinationIsFoundFromWhereTheGameStarted) {
  struct Case {
    const char* given;
    const char* resolved;
  };
  // Relative names are joined to the start folder; ~ and HOME, with or without braces, become the
  // home folder. An empty name stays empty, the cups: and cups-raw: forms pass unchanged, and
  // ~other is taken as an ordinary folder name, not as another user's home.
  const Case cases[] = {
      {"", ""},
      {"picture.prn", "/home/kid/games/picture.prn"},
      {"out/sheet.pdf", "/home/kid/games/out/sheet.pdf"},
      {"~/picture.pdf", "/home/kid/picture.pdf"},
      {"~", "/home/kid"},
      {"$HOME/prints/a.png", "/home/kid/prints/a.png"},
      {"${HOME}/a.prn", "/home/kid/a.prn"},
      {"/dev/usb/lp0", "/dev/usb/lp0"},
      {"cups:Office", "cups:Office"},
      {"cups-raw:Epson", "cups-raw:Epson"},
      {"~other/a.prn", "/home/kid/games/~other/a.prn"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ResolvePrinterPath(c.given, "/home/kid", "/home/kid/games"), c.resolved) << c.given;
  }
}

TEST(Options, SettingsAndPicturesFollowTheXdgFolders) {
  EXPECT_EQ(SettingsFilePath("/x/config", "/home/kid"), "/x/config/zigzaggo/zigzaggo.conf");
  EXPECT_EQ(SettingsFilePath("", "/home/kid"), "/home/kid/.config/zigzaggo/zigzaggo.conf");
  // A relative XDG folder is not to be used; HOME stands in.
  EXPECT_EQ(SettingsFilePath("config", "/home/kid"), "/home/kid/.config/zigzaggo/zigzaggo.conf");
  // With no usable folder the result is an empty path; a relative home, as in the last check,
  // counts as none.
  EXPECT_EQ(SettingsFilePath("", ""), "");
  EXPECT_EQ(PlayerDataDir("/x/data", "/home/kid"), "/x/data/zigzaggo");
  EXPECT_EQ(PlayerDataDir("", "/home/kid"), "/home/kid/.local/share/zigzaggo");
  EXPECT_EQ(PlayerDataDir("", "relative"), "");
}

}  // namespace
}  // namespace zz
