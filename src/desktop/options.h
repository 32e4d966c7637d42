// The choices a player or a parent makes around the game: window, sound, music and printer.
// The same options are taken from the command line and from the settings file
// (~/.config/zigzaggo/zigzaggo.conf), the command line winning.
#ifndef ZZ_DESKTOP_OPTIONS_H
#define ZZ_DESKTOP_OPTIONS_H

#include <functional>
#include <string>
#include <vector>

namespace zz {

enum class SoundChoice {
  kCard,     // the sound card's digitised sound and FM music
  kSpeaker,  // no card settings: the game says so and plays its speaker sounds
  kOff,      // no audio device at all
};

struct GameOptions {
  bool fullscreen = false;
  int window_scale = 0;  // whole factor of the first window; 0: the largest that fits
  SoundChoice sound = SoundChoice::kCard;
  bool music = true;
  std::string printer;    // where printed pages go; "" leaves it to ZIGZAGGO_PRINTER
  bool print = true;      // false: the print button says printing is off and sends nothing
  int print_delay_s = 0;  // a print sooner than this after the last one is refused
  std::string language;   // the game's words: "fr", "de_DE", ...; "" leaves it to the desktop
  // The session's input is written here as a script for the headless runner (command line only).
  std::string record;
};

enum class OptionsOutcome {
  kPlay,     // start the game
  kHelp,     // --help was asked for
  kVersion,  // --version was asked for
  kRefused,  // a wrong option or value; the reason is in `error`
};

// The languages the game has words for. A language option is taken only when `known` says the
// game has words for it, and refused otherwise naming the `names` it has ("en, de, fr"). Without
// a check every code of a language's form is taken.
struct LanguageCheck {
  std::function<bool(const std::string&)> known;
  std::string names;
};

// The languages of the catalogues in locale_dir, and English.
LanguageCheck LanguagesIn(const std::string& locale_dir);

// A settings line skipped: its number from 1, and "FILE line N: why".
struct SkippedSetting {
  int line = 0;
  std::string why;
};

constexpr int kMaxWindowScale = 16;
constexpr int kMaxPrintDelaySeconds = 86400;
// A settings file is a few hundred bytes; anything longer is not one.
constexpr long kMaxSettingsBytes = 64 * 1024;

// Reads the words after the program's name. Options take their value as the next word or
// after "=" (--window-scale 2, --window-scale=2).
OptionsOutcome ParseCommandLine(const std::vector<std::string>& args, GameOptions& options,
                                std::string& error, const LanguageCheck& languages = {});

// Reads a settings file: one option a line without its leading dashes ("fullscreen",
// "sound speaker", "window-scale = 2"), names and words in any case; "#" starts a comment. A
// flag may say yes or no ("fullscreen = yes"). A line that cannot be used is skipped, its
// default standing: the result holds one message for each, "FILE line N: why", with the line's
// own text shown printable.
std::vector<std::string> ParseSettingsText(const std::string& text, const std::string& file_name,
                                           GameOptions& options,
                                           const LanguageCheck& languages = {});
// The same, with each skipped line's number.
std::vector<SkippedSetting> ParseSettingsLines(const std::string& text,
                                               const std::string& file_name, GameOptions& options,
                                               const LanguageCheck& languages = {});

// The settings file's text. True with `text` filled when it is a regular file of at most
// kMaxSettingsBytes; true with `text` empty when there is none; false with the reason in
// `error` (not a regular file, too long, unreadable) for anything else.
bool ReadSettingsFile(const std::string& path, std::string& text, std::string& error);

// A text as it can be shown on one line: control characters, NUL and bytes above 126 written
// as \xNN.
std::string PrintableText(const std::string& text);

// Where a print destination the player gave really is, before the game moves into its data
// directory: "~", "~/..." and "$HOME/..." go to the player's home, a relative path to the
// folder the game was started in. Spooler queues ("cups:...") and absolute paths stay.
std::string ResolvePrinterPath(const std::string& destination, const std::string& home,
                               const std::string& start_dir);

// The program's --help text.
std::string OptionsHelp();

// Where the settings file and the player's own pictures live: $XDG_CONFIG_HOME/zigzaggo and
// $XDG_DATA_HOME/zigzaggo, else ~/.config/zigzaggo and ~/.local/share/zigzaggo. "" when neither
// the variable nor HOME gives an absolute path.
std::string SettingsFilePath(const std::string& xdg_config_home, const std::string& home);
std::string PlayerDataDir(const std::string& xdg_data_home, const std::string& home);

}  // namespace zz

#endif  // ZZ_DESKTOP_OPTIONS_H
