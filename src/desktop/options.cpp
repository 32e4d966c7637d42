/*
 * Turns the command line and the settings file into one GameOptions. Both readers look a name up
 * in kOptions and hand the value to Apply, which holds the rules for values, but they treat
 * failure differently: ParseCommandLine stops at the first wrong word, while ParseSettingsLines
 * skips the line and goes on. Neither resets the options first, so the settings have to be parsed
 * before the command line for the latter to win. The remaining functions supply the settings text,
 * the language check, the paths and the help.
 */
#include "desktop/options.h"
#include "platform/catalogue.h"
#include "platform/messages.h"
#include "platform/text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <filesystem>

namespace zz {
namespace {

// A kFlag refuses "=value" on the command line but may carry a yes or no in the settings file; a
// kValue needs a value in both.
enum class Kind { kFlag, kValue };

struct OptionInfo {
  const char* name;
  Kind kind;
  bool in_settings = true;  // false: the command line's alone, not a line of the settings file
};

// Each name here needs its branch in Apply, which returns true for a name it does not handle, so a
// missing branch would make the option silently do nothing.
constexpr OptionInfo kOptions[] = {
    {"fullscreen", Kind::kFlag},   {"window-scale", Kind::kValue}, {"sound", Kind::kValue},
    {"no-music", Kind::kFlag},     {"printer", Kind::kValue},      {"no-print", Kind::kFlag},
    {"print-delay", Kind::kValue}, {"language", Kind::kValue},     {"record", Kind::kValue, false},
};

// The match is exact, so the settings reader lowers the name first; on the command line "--Sound"
// is unknown.
const OptionInfo* FindOption(const std::string& name) {
  for (const OptionInfo& o : kOptions) {
    if (name == o.name) return &o;
  }
  return nullptr;
}

// A whole number from `low` to `high`, in decimal digits only.
bool ParseWhole(const std::string& text, int low, int high, int& result) {
  // Six digits reach at most 999999, so the sum below cannot overflow an int. The limit counts
  // leading zeros too: "0000001" is refused. On any failure `result` keeps its old value.
  if (text.empty() || text.size() > 6) return false;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  if (value < low || value > high) return false;
  result = value;
  return true;
}

// A language code as the desktop writes it: "fr", "pt_BR", "de_DE.UTF-8", "nl:de".
bool IsLanguageCode(const std::string& text) {
  // Only the form is checked here; whether the game has words for the code is asked through
  // LanguageCheck in Apply.
  if (text.empty() || text.size() > 64) return false;
  for (char c : text) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!letter && c != '_' && c != '-' && c != '.' && c != '@' && c != ':') return false;
  }
  return true;
}

// Sets one known option; false with the reason in `error` for a wrong value.
bool Apply(const OptionInfo& option, const std::string& value, GameOptions& options,
           const LanguageCheck& languages, std::string& error) {
  // A std::string makes the comparisons below compare text rather than pointers.
  const std::string name = option.name;
  if (name == "fullscreen") {
    options.fullscreen = true;
  } else if (name == "no-music") {
    options.music = false;
  } else if (name == "no-print") {
    options.print = false;
  } else if (name == "print-delay") {
    if (!ParseWhole(value, 0, kMaxPrintDelaySeconds, options.print_delay_s)) {
      error = "print-delay takes a number of seconds from 0 to " +
              std::to_string(kMaxPrintDelaySeconds) + ", not \"" + value + "\"";
      return false;
    }
  } else if (name == "window-scale") {
    // The lowest accepted factor is 1, so the 0 that means "the largest that fits" comes only from
    // the default.
    if (!ParseWhole(value, 1, kMaxWindowScale, options.window_scale)) {
      error = "window-scale takes a whole number from 1 to " + std::to_string(kMaxWindowScale) +
              ", not \"" + value + "\"";
      return false;
    }
  } else if (name == "sound") {
    const std::string word = AsciiLower(value);
    if (word == "card") {
      options.sound = SoundChoice::kCard;
    } else if (word == "speaker") {
      options.sound = SoundChoice::kSpeaker;
    } else if (word == "off") {
      options.sound = SoundChoice::kOff;
    } else {
      error = "sound takes card, speaker or off, not \"" + value + "\"";
      return false;
    }
  } else if (name == "printer") {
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
    // With a default LanguageCheck, `known` holds no function and calling it would throw, so the
    // check is passed over.
    if (languages.known && !languages.known(value)) {
      error = "language takes one of " + languages.names + ", not \"" + value + "\"";
      return false;
    }
    options.language = value;
  } else if (name == "record") {
    if (value.empty()) {
      error = "record needs a file name";
      return false;
    }
    options.record = value;
  }
  return true;
}

}  // namespace

OptionsOutcome ParseCommandLine(const std::vector<std::string>& args, GameOptions& options,
                                std::string& error, const LanguageCheck& languages) {
  // Options take effect as they are read: a repeated value option ends with its last value, and
  // those before a refused word stay set. Help and version return at once, so a wrong word before
  // --help is reported and one after it is not looked at.
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") return OptionsOutcome::kHelp;
    if (arg == "--version") return OptionsOutcome::kVersion;
    // The length test also refuses a bare "--", which has no name after it.
    if (arg.size() < 3 || arg.compare(0, 2, "--") != 0) {
      error = "unknown option \"" + arg + "\"";
      return OptionsOutcome::kRefused;
    }
    // Only the first "=" splits, so "--printer=a=b" gives the name "printer" and the value "a=b".
    // The name's length is equals - 2 because the two dashes are counted in the position.
    const size_t equals = arg.find('=');
    const std::string name =
        arg.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
    const OptionInfo* option = FindOption(name);
    if (option == nullptr) {
      error = "unknown option \"--" + name + "\"";
      return OptionsOutcome::kRefused;
    }
    std::string value;
    if (option->kind == Kind::kFlag) {
      if (equals != std::string::npos) {
        error = "--" + name + " takes no value";
        return OptionsOutcome::kRefused;
      }
    } else if (equals != std::string::npos) {
      value = arg.substr(equals + 1);
    } else if (i + 1 < args.size()) {
      // Advancing i here consumes the value, so the loop does not read it again as an option; the
      // word is taken whatever it begins with.
      value = args[++i];
    } else {
      error = "--" + name + " needs a value";
      return OptionsOutcome::kRefused;
    }
    if (!Apply(*option, value, options, languages, error)) {
      // Apply's messages begin with the bare option name, which suits a settings line; the dashes
      // are added only here.
      error = "--" + error;
      return OptionsOutcome::kRefused;
    }
  }
  return OptionsOutcome::kPlay;
}

std::vector<std::string> ParseSettingsText(const std::string& text, const std::string& file_name,
                                           GameOptions& options, const LanguageCheck& languages) {
  std::vector<std::string> skipped;
  for (SkippedSetting& s : ParseSettingsLines(text, file_name, options, languages)) {
    skipped.push_back(std::move(s.why));
  }
  return skipped;
}

std::vector<SkippedSetting> ParseSettingsLines(const std::string& text,
                                               const std::string& file_name, GameOptions& options,
                                               const LanguageCheck& languages) {
  std::vector<SkippedSetting> skipped;
  size_t start = 0;
  int line_number = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    // Counted before blank and comment lines are dropped, so the number matches what an editor
    // shows.
    ++line_number;
    std::string line = text.substr(start, end - start);
    start = end + 1;
    // The cut is made at the first "#" anywhere in the line, so a value cannot contain one.
    const size_t hash = line.find('#');
    if (hash != std::string::npos) line.resize(hash);
    line = Trim(line, " \t\r");
    if (line.empty()) continue;
    const std::string where = file_name + " line " + std::to_string(line_number) + ": ";
    // The name ends at the first blank or "=". For "window-scale = 2" the rest is "= 2", which
    // loses its "=" and then its blank to leave "2". Without a separator, split is npos and substr
    // takes the whole line.
    const size_t split = line.find_first_of(" \t=");
    const std::string name = AsciiLower(line.substr(0, split));
    std::string value;
    bool has_value = false;
    if (split != std::string::npos) {
      std::string rest = Trim(line.substr(split), " \t\r");
      if (!rest.empty() && rest[0] == '=') rest = Trim(rest.substr(1), " \t\r");
      value = rest;
      // Set even when nothing follows the separator, so "fullscreen =" is reported as a wrong
      // choice, while a plain "fullscreen" turns the flag on.
      has_value = true;
    }
    const OptionInfo* option = FindOption(name);
    std::string error;
    if (option == nullptr || !option->in_settings) {
      error = "unknown setting \"" + name + "\"";
    } else if (option->kind == Kind::kFlag && has_value) {
      // A flag may be written as a choice: "fullscreen = yes", "no-music = no".
      const std::string word = AsciiLower(value);
      // A no changes nothing: the flag stays as the options already have it, and the line is not
      // listed as skipped.
      if (word == "no" || word == "false" || word == "off" || word == "0") continue;
      if (word != "yes" && word != "true" && word != "on" && word != "1") {
        error = name + " takes yes or no, not \"" + value + "\"";
      }
    } else if (option->kind == Kind::kValue && value.empty()) {
      error = name + " needs a value";
    }
    // The line is tried on a copy, so that a wrong value leaves the default standing.
    GameOptions tried = options;
    // The error test has to come first: for an unknown name `option` is null, and it is
    // dereferenced only when no error was set.
    if (error.empty() && Apply(*option, value, tried, languages, error)) {
      options = tried;
      continue;
    }
    // The whole message is made printable, because both the file name and the quoted value may
    // hold control characters.
    skipped.push_back({line_number, PrintableText(where + error)});
  }
  return skipped;
}

bool ReadSettingsFile(const std::string& path, std::string& text, std::string& error) {
  text.clear();
  // Opened without waiting, so that a pipe in its place does not hold the game.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    if (errno == ENOENT) return true;  // no settings: every default stands
    error = PrintableText(path) + ": " + std::strerror(errno);
    return false;
  }
  struct stat st {};
  bool ok = true;
  if (::fstat(fd, &st) != 0) {
    error = PrintableText(path) + ": " + std::strerror(errno);
    ok = false;
  } else if (!S_ISREG(st.st_mode)) {
    error = PrintableText(path) + ": not a plain file";
    ok = false;
  } else if (st.st_size > kMaxSettingsBytes) {
    // This refuses a long file before any of it is read; exactly kMaxSettingsBytes is still
    // accepted.
    error = PrintableText(path) + ": longer than a settings file can be";
    ok = false;
  }
  char buffer[4096];
  while (ok) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      text.append(buffer, static_cast<size_t>(n));
      // The size is tested again while reading, since the file may have grown after fstat; this
      // bounds the memory used.
      if (static_cast<long>(text.size()) > kMaxSettingsBytes) {
        error = PrintableText(path) + ": longer than a settings file can be";
        ok = false;
      }
    } else if (n == 0) {
      break;
    } else if (errno != EINTR) {
      // A read interrupted by a signal (EINTR) is not a failure: the loop simply tries again.
      error = PrintableText(path) + ": " + std::strerror(errno);
      ok = false;
    }
  }
  ::close(fd);
  // Drops whatever was read before a failure, so a caller never gets part of a settings file.
  if (!ok) text.clear();
  return ok;
}

std::string PrintableText(const std::string& text) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  for (char c : text) {
    // Where char is signed, a byte above 127 would be negative and index outside kHex. As
    // unsigned, 0xc3 splits into 12 and 3 and is written "\xc3". A backslash passes unchanged, so
    // the result is for showing, not for converting back.
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x20 && b < 0x7f) {
      out += c;
    } else {
      out += "\\x";
      out += kHex[b >> 4];
      out += kHex[b & 15];
    }
  }
  return out;
}

LanguageCheck LanguagesIn(const std::string& locale_dir) {
  LanguageCheck check;
  // The folder is captured by value because the returned check outlives this call and its
  // reference parameter.
  check.known = [locale_dir](const std::string& code) { return CatalogueKnown(code, locale_dir); };
  std::vector<std::string> codes;
  std::error_code error;
  if (!locale_dir.empty()) {
    // The error-code forms keep an unreadable folder from throwing; the walk just ends, and the
    // names found so far are used.
    for (std::filesystem::directory_iterator it(locale_dir, error), end; !error && it != end;
         it.increment(error)) {
      const std::string name = it->path().filename().string();
      std::error_code missing;
      const std::string catalogue =
          locale_dir + "/" + name + "/LC_MESSAGES/" + kMessageDomain + ".mo";
      if (std::filesystem::is_regular_file(catalogue, missing)) codes.push_back(name);
    }
  }
  // Directory order is unspecified, so sorting keeps the refusal message stable: catalogues for fr
  // and de give "en, de, fr".
  std::sort(codes.begin(), codes.end());
  check.names = "en";
  for (const std::string& code : codes) check.names += ", " + code;
  return check;
}

std::string ResolvePrinterPath(const std::string& destination, const std::string& home,
                               const std::string& start_dir) {
  const std::string& d = destination;
  if (d.empty() || d.compare(0, 5, "cups:") == 0 || d.compare(0, 9, "cups-raw:") == 0) return d;
  if (!home.empty()) {
    if (d == "~" || d == "$HOME" || d == "${HOME}") return home;
    // The slash is kept from the destination: "~/a.pdf" with home "/home/u" becomes
    // "/home/u/a.pdf". A form such as "~other/a.pdf" is not expanded and counts as a relative
    // path.
    if (d.compare(0, 2, "~/") == 0) return home + d.substr(1);
    if (d.compare(0, 6, "$HOME/") == 0) return home + d.substr(5);
    if (d.compare(0, 8, "${HOME}/") == 0) return home + d.substr(7);
  }
  if (d[0] == '/' || start_dir.empty()) return d;
  return (start_dir.back() == '/' ? start_dir : start_dir + "/") + d;
}

// The scale limit and the language codes are written out by hand, so a change to kMaxWindowScale
// or to the catalogues has to be repeated in this text.
std::string OptionsHelp() {
  return "usage: zigzaggo [OPTION]...\n"
         "A dot-to-dot and colouring game for young children.\n"
         "\n"
         "  --fullscreen          start in fullscreen (F11 or Alt+Enter switches)\n"
         "  --window-scale N      open the window N times 640x480 (1 to 16; by default, and when\n"
         "                        N is too large for the screen, the largest that fits)\n"
         "  --sound card          digitised sound and music from the sound card (the default)\n"
         "  --sound speaker       as a PC with no sound card settings: the game says so at the\n"
         "                        start, then plays speaker sounds, and the FM music\n"
         "  --sound off           no sound at all\n"
         "  --no-music            no background music\n"
         "  --printer DEST        send printed pictures to DEST: a printer device, a file (.pdf,\n"
         "                        .png, or any other name for the printer's own bytes), or\n"
         "                        cups:QUEUE; a relative file is relative to where you start\n"
         "                        the game. By default pictures go to the default printer,\n"
         "                        or are saved as a PDF in your Pictures folder\n"
         "  --no-print            the print button only says that printing is off\n"
         "  --print-delay SECONDS refuse a print sooner than SECONDS after the last one\n"
         "  --language CODE       the game's words in this language (en, ca, cs, de, el, es,\n"
         "                        fr, id, it, nl, pl, pt, pt_BR, ru, sv, tr, uk); without it,\n"
         "                        the desktop's language\n"
         "  --record FILE         write this session's clicks and keys to FILE as a script\n"
         "                        that zigzaggo-script plays back in the game's data folder\n"
         "  --help                show this help\n"
         "  --version             show the version\n"
         "\n"
         "The same settings, one a line without the dashes (\"sound speaker\"), can be kept in\n"
         "$XDG_CONFIG_HOME/zigzaggo/zigzaggo.conf (~/.config/zigzaggo/zigzaggo.conf); the\n"
         "command line wins. A line the game cannot use is skipped and the game says so.\n"
         "Pictures and tunes of your own go in $XDG_DATA_HOME/zigzaggo\n"
         "(~/.local/share/zigzaggo).\n";
}

namespace {

// A relative XDG value is ignored rather than resolved, and the home folder is tried instead.
// `fallback` begins with a slash and already ends in the game's own folder, whereas the XDG branch
// adds that itself.
std::string XdgDir(const std::string& xdg, const std::string& home, const char* fallback) {
  if (!xdg.empty() && xdg[0] == '/') return xdg + "/zigzaggo";
  if (!home.empty() && home[0] == '/') return home + fallback;
  return "";
}

}  // namespace

std::string SettingsFilePath(const std::string& xdg_config_home, const std::string& home) {
  const std::string dir = XdgDir(xdg_config_home, home, "/.config/zigzaggo");
  // Keeps "" as the sign of no folder; appending regardless would name a file in the root
  // directory.
  return dir.empty() ? "" : dir + "/zigzaggo.conf";
}

// Only builds the path; creating the folder is left to the caller.
std::string PlayerDataDir(const std::string& xdg_data_home, const std::string& home) {
  return XdgDir(xdg_data_home, home, "/.local/share/zigzaggo");
}

}  // namespace zz
