#include "platform/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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
}

TEST(Options, HelpAndVersionComeBeforeAnythingElse) {
  GameOptions o;
  std::string error;
  EXPECT_EQ(ParseCommandLine({"--help"}, o, error), OptionsOutcome::kHelp);
  EXPECT_EQ(ParseCommandLine({"-h"}, o, error), OptionsOutcome::kHelp);
  EXPECT_EQ(ParseCommandLine({"--version"}, o, error), OptionsOutcome::kVersion);
  EXPECT_EQ(ParseCommandLine({"--fullscreen", "--help", "--bogus"}, o, error),
            OptionsOutcome::kHelp);
  const std::string help = OptionsHelp();
  for (const char* name :
       {"--fullscreen", "--window-scale N", "--sound card", "--sound speaker", "--sound off",
        "--no-music", "--printer DEST", "--help", "--version", "zigzaggo.conf"}) {
    EXPECT_NE(help.find(name), std::string::npos) << name;
  }
}

TEST(Options, WrongOptionsAndValuesAreRefusedInOneLine) {
  struct Case {
    std::vector<std::string> args;
    std::string reason;
  };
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
  };
  for (const Case& c : cases) {
    GameOptions o;
    std::string error;
    EXPECT_EQ(ParseCommandLine(c.args, o, error), OptionsOutcome::kRefused) << c.args[0];
    EXPECT_EQ(error, c.reason);
    EXPECT_EQ(error.find('\n'), std::string::npos);
  }
}

TEST(Options, TheSettingsFileTakesTheSameOptions) {
  GameOptions o;
  std::string error;
  ASSERT_TRUE(
      ParseSettingsText("# my child's settings\n"
                        "\n"
                        "fullscreen\n"
                        "window-scale = 2\r\n"
                        "  sound speaker   # no card here\n"
                        "\tno-music\t\n"
                        "printer=/dev/usb/lp0\n",
                        "zigzaggo.conf", o, error))
      << error;
  EXPECT_TRUE(o.fullscreen);
  EXPECT_EQ(o.window_scale, 2);
  EXPECT_EQ(o.sound, SoundChoice::kSpeaker);
  EXPECT_FALSE(o.music);
  EXPECT_EQ(o.printer, "/dev/usb/lp0");

  // The command line, read after the file, wins.
  ASSERT_EQ(ParseCommandLine({"--sound", "card", "--window-scale=4"}, o, error),
            OptionsOutcome::kPlay);
  EXPECT_EQ(o.sound, SoundChoice::kCard);
  EXPECT_EQ(o.window_scale, 4);
  EXPECT_TRUE(o.fullscreen);
}

TEST(Options, AWrongSettingNamesItsFileAndLine) {
  struct Case {
    std::string text;
    std::string reason;
  };
  const Case cases[] = {
      {"fullscreen\nsound = loud\n",
       "a.conf line 2: sound takes card, speaker or off, not \"loud\""},
      {"\n\nvolume 3\n", "a.conf line 3: unknown setting \"volume\""},
      {"fullscreen yes\n", "a.conf line 1: fullscreen takes no value"},
      {"window-scale =\n", "a.conf line 1: window-scale needs a value"},
      {"window-scale 99\n",
       "a.conf line 1: window-scale takes a whole number from 1 to 16, not "
       "\"99\""},
      {"help\n", "a.conf line 1: unknown setting \"help\""},
  };
  for (const Case& c : cases) {
    GameOptions o;
    std::string error;
    EXPECT_FALSE(ParseSettingsText(c.text, "a.conf", o, error)) << c.text;
    EXPECT_EQ(error, c.reason);
  }
}

TEST(Options, SettingsAndPicturesFollowTheXdgFolders) {
  EXPECT_EQ(SettingsFilePath("/x/config", "/home/kid"), "/x/config/zigzaggo/zigzaggo.conf");
  EXPECT_EQ(SettingsFilePath("", "/home/kid"), "/home/kid/.config/zigzaggo/zigzaggo.conf");
  // A relative XDG folder is not to be used; HOME stands in.
  EXPECT_EQ(SettingsFilePath("config", "/home/kid"), "/home/kid/.config/zigzaggo/zigzaggo.conf");
  EXPECT_EQ(SettingsFilePath("", ""), "");
  EXPECT_EQ(PlayerDataDir("/x/data", "/home/kid"), "/x/data/zigzaggo");
  EXPECT_EQ(PlayerDataDir("", "/home/kid"), "/home/kid/.local/share/zigzaggo");
  EXPECT_EQ(PlayerDataDir("", "relative"), "");
}

}  // namespace
}  // namespace zz
