/*
 * Turns command-line words and the text of a settings file into fields of GameOptions, and works
 * out the paths of that settings file and of the player's data. Both parsers look a name up in one
 * option table, check by its kind whether a value may or must follow, and leave checking and
 * storing the value to Apply. Neither parser resets the GameOptions it is given, so whichever runs
 * later wins: the settings text has to go first for the command line to override it. A refusal
 * leaves the options before it applied.
 */
#include "platform/options.h"

#include <cstddef>

namespace zz {
namespace {

enum class Kind { kFlag, kValue };

struct OptionInfo {
  const char* name;
  Kind kind;
};

// A name added here also needs a branch in Apply, which returns true for a name it has no branch
// for, so the option would be accepted and do nothing.
constexpr OptionInfo kOptions[] = {
    {"fullscreen", Kind::kFlag}, {"window-scale", Kind::kValue}, {"sound", Kind::kValue},
    {"no-music", Kind::kFlag},   {"printer", Kind::kValue},      {"language", Kind::kValue},
};

const OptionInfo* FindOption(const std::string& name) {
  for (const OptionInfo& o : kOptions) {
    if (name == o.name) return &o;
  }
  return nullptr;
}

// The limit of two characters keeps the value at 99 or less, so the sum cannot overflow. "12"
// gives 1, then 1 * 10 + 2 = 12; "08" passes as 8, while "0" and "+4" are refused. `scale` changes
// only on success.
bool ParseScale(const std::string& text, int& scale) {
  if (text.empty() || text.size() > 2) return false;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  if (value < 1 || value > kMaxWindowScale) return false;
  scale = value;
  return true;
}

// A language code as the desktop writes it: "fr", "pt_BR", "de_DE.UTF-8", "nl:de".
bool IsLanguageCode(const std::string& text) {
  if (text.empty() || text.size() > 64) return false;
  for (char c : text) {
    // Digits count as letters here, as "UTF-8" needs them.
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!letter && c != '_' && c != '-' && c != '.' && c != '@' && c != ':') return false;
  }
  return true;
}

// Sets one known option; false with the reason in `error` for a wrong value.
bool Apply(const OptionInfo& option, const std::string& value, GameOptions& options,
           std::string& error) {
  // As a std::string, the name is compared by its text below, not by its address.
  const std::string name = option.name;
  if (name == "fullscreen") {
    options.fullscreen = true;
  } else if (name == "no-music") {
    options.music = false;
  } else if (name == "window-scale") {
    if (!ParseScale(value, options.window_scale)) {
      // The messages carry no "--" and no file position, because each caller puts its own in
      // front.
      error = "window-scale takes a whole number from 1 to " + std::to_string(kMaxWindowScale) +
              ", not \"" + value + "\"";
      return false;
    }
  } else if (name == "sound") {
    if (value == "card") {
      options.sound = SoundChoice::kCard;
    } else if (value == "speaker") {
      options.sound = SoundChoice::kSpeaker;
    } else if (value == "off") {
      options.sound = SoundChoice::kOff;
    } else {
      error = "sound takes card, speaker or off, not \"" + value + "\"";
      return false;
    }
  } else if (name == "printer") {
    // An empty value gets this far from the command line, as in "--printer="; ParseSettingsText
    // refuses it earlier.
    if (value.empty()) {
      error = "printer needs a device or file";
      return false;
    }
    options.printer = value;
  } else if (name == "language") {
    if (!IsLanguageCode(value)) {
      error = "language takes a code such as fr or de, not \"" + value + "\"";
      return false;
    }
    options.language = value;
  }
  return true;
}

// Stripping "\r" lets a file with CRLF line ends read the same as one with LF.
std::string Trim(const std::string& s) {
  const size_t begin = s.find_first_not_of(" \t\r");
  if (begin == std::string::npos) return "";
  const size_t end = s.find_last_not_of(" \t\r");
  return s.substr(begin, end - begin + 1);
}

}  // namespace

OptionsOutcome ParseCommandLine(const std::vector<std::string>& args, GameOptions& options,
                                std::string& error) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Returns at once: words before this one are already applied, later ones are not even checked.
    if (arg == "--help" || arg == "-h") return OptionsOutcome::kHelp;
    if (arg == "--version") return OptionsOutcome::kVersion;
    // The length test refuses a bare "--" too.
    if (arg.size() < 3 || arg.compare(0, 2, "--") != 0) {
      error = "unknown option \"" + arg + "\"";
      return OptionsOutcome::kRefused;
    }
    const size_t equals = arg.find('=');
    // For "--sound=off" the '=' is at 7, so the name is the 7 - 2 = 5 characters from index 2.
    // Only the first '=' splits, so a value may contain more of them.
    const std::string name =
        arg.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
    const OptionInfo* option = FindOption(name);
    if (option == nullptr) {
      error = "unknown option \"--" + name + "\"";
      return OptionsOutcome::kRefused;
    }
    std::string value;
    if (option->kind == Kind::kFlag) {
      // Even "--fullscreen=" with nothing after it is refused.
      if (equals != std::string::npos) {
        error = "--" + name + " takes no value";
        return OptionsOutcome::kRefused;
      }
    } else if (equals != std::string::npos) {
      value = arg.substr(equals + 1);
    } else if (i + 1 < args.size()) {
      // Stepping `i` keeps the loop from reading the value as an option. The next word is taken
      // whatever it looks like: "--printer --help" makes "--help" the destination.
      value = args[++i];
    } else {
      error = "--" + name + " needs a value";
      return OptionsOutcome::kRefused;
    }
    if (!Apply(*option, value, options, error)) {
      error = "--" + error;
      return OptionsOutcome::kRefused;
    }
  }
  return OptionsOutcome::kPlay;
}

// Stops at the first bad line. A setting given twice keeps its last value.
bool ParseSettingsText(const std::string& text, const std::string& file_name, GameOptions& options,
                       std::string& error) {
  size_t start = 0;
  int line_number = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    // A last line without a newline runs to the end of the text; `start` then passes the end and
    // the loop stops.
    if (end == std::string::npos) end = text.size();
    // Counted before blank and comment lines are skipped, so messages give the line's real place
    // in the file.
    ++line_number;
    std::string line = text.substr(start, end - start);
    start = end + 1;
    // A '#' starts a comment anywhere in the line, so no value can contain one.
    const size_t hash = line.find('#');
    if (hash != std::string::npos) line.resize(hash);
    line = Trim(line);
    if (line.empty()) continue;
    const std::string where = file_name + " line " + std::to_string(line_number) + ": ";
    // Accepts "sound off", "sound=off" and "sound = off". In the last, the split is at 5, the
    // trimmed rest is "= off", and dropping one '=' and trimming again leaves "off".
    const size_t split = line.find_first_of(" \t=");
    const std::string name = line.substr(0, split);
    std::string value;
    bool has_value = false;
    if (split != std::string::npos) {
      std::string rest = Trim(line.substr(split));
      if (!rest.empty() && rest[0] == '=') rest = Trim(rest.substr(1));
      value = rest;
      // The line is already trimmed, so a separator means more text follows, if only an '='. That
      // is how "fullscreen =" is refused although its value is empty.
      has_value = true;
    }
    const OptionInfo* option = FindOption(name);
    if (option == nullptr) {
      error = where + "unknown setting \"" + name + "\"";
      return false;
    }
    if (option->kind == Kind::kFlag && has_value) {
      error = where + name + " takes no value";
      return false;
    }
    if (option->kind == Kind::kValue && value.empty()) {
      error = where + name + " needs a value";
      return false;
    }
    if (!Apply(*option, value, options, error)) {
      error = where + error;
      return false;
    }
  }
  return true;
}

// The scale range and the language list are written out by hand; ParseScale takes its limit from
// kMaxWindowScale, so a change there needs one here.
std::string OptionsHelp() {
  return "usage: zigzaggo [OPTION]...\n"
         "A dot-to-dot and colouring game for young children.\n"
         "\n"
         "  --fullscreen          start in fullscreen (F11 or Alt+Enter switches)\n"
         "  --window-scale N      open the window N times 640x480 (1 to 16)\n"
         "  --sound card          digitised sound and music from the sound card (the default)\n"
         "  --sound speaker       the PC speaker's sounds only\n"
         "  --sound off           no sound at all\n"
         "  --no-music            no background music\n"
         "  --printer DEST        send printed pictures to DEST (a printer device or a file)\n"
         "  --language CODE       the game's words in this language (en, fr, de, es, it, pt,\n"
         "                        nl); without it, the desktop's language\n"
         "  --help                show this help\n"
         "  --version             show the version\n"
         "\n"
         "The same settings, one a line without the dashes (\"sound speaker\"), can be kept in\n"
         "$XDG_CONFIG_HOME/zigzaggo/zigzaggo.conf (~/.config/zigzaggo/zigzaggo.conf); the\n"
         "command line wins. Pictures and tunes of your own go in\n"
         "$XDG_DATA_HOME/zigzaggo (~/.local/share/zigzaggo).\n";
}

namespace {

// A relative path in either variable is passed over, so the result never depends on the working
// directory. `fallback` begins with a slash because it is joined directly to `home`. Empty when
// neither path is absolute.
std::string XdgDir(const std::string& xdg, const std::string& home, const char* fallback) {
  if (!xdg.empty() && xdg[0] == '/') return xdg + "/zigzaggo";
  if (!home.empty() && home[0] == '/') return home + fallback;
  return "";
}

}  // namespace

std::string SettingsFilePath(const std::string& xdg_config_home, const std::string& home) {
  const std::string dir = XdgDir(xdg_config_home, home, "/.config/zigzaggo");
  // An empty folder stays empty, or the path would become "/zigzaggo.conf" in the root.
  return dir.empty() ? "" : dir + "/zigzaggo.conf";
}

std::string PlayerDataDir(const std::string& xdg_data_home, const std::string& home) {
  return XdgDir(xdg_data_home, home, "/.local/share/zigzaggo");
}

}  // namespace zz
