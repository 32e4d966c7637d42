// The game with its window: the player's settings file and command line, then the game inside
// its data directory.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/startup.h"
#include "app/version.h"
#include "desktop/datadir.h"
#include "desktop/options.h"
#include "platform/host/sdl/sdl_host.h"
#include "platform/messages.h"

namespace {

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

int Refuse(const std::string& reason) {
  std::fprintf(stderr, "zigzaggo: %s (see zigzaggo --help)\n", reason.c_str());
  return 2;
}

}  // namespace

// The desktop's message bus library, which the window's library opens to ask for the screen
// saver and the input methods, keeps the buffer of its last read from the bus when the game
// ends: a leak in that library, not in the game, which the sanitizer build's leak check lets
// pass by the library's name. Any other leak still fails the check.
extern "C" const char* __lsan_default_suppressions() {  // NOLINT(bugprone-reserved-identifier)
  return "leak:libdbus-1.so\n";
}
// The count of leaks let pass is not printed: the game's terminal stays its text screen.
extern "C" const char* __lsan_default_options() {  // NOLINT(bugprone-reserved-identifier)
  return "print_suppressions=0";
}

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  zz::GameOptions options;
  std::string error;
  // A language is taken only when the game has words for it.
  const std::string locale_dir = zz::LocaleDirBesideProgram();
  const zz::LanguageCheck languages = zz::LanguagesIn(locale_dir);
  // The command line alone first, so that --help and a wrong option are answered whatever the
  // settings file holds; then the file, with the command line over it.
  switch (zz::ParseCommandLine(args, options, error, languages)) {
    case zz::OptionsOutcome::kHelp:
      std::fputs(zz::OptionsHelp().c_str(), stdout);
      return 0;
    case zz::OptionsOutcome::kVersion:
      std::printf("zigzaggo %s\n", zz::kVersionText);
      return 0;
    case zz::OptionsOutcome::kRefused:
      return Refuse(error);
    case zz::OptionsOutcome::kPlay:
      break;
  }
  options = zz::GameOptions{};
  // A settings line the game cannot use never stops it: its default stands, and the game says
  // so once it is up. A wrong option on the command line was typed by a person and is refused.
  std::vector<zz::SkippedSetting> skipped;
  const std::string settings_path = zz::SettingsFilePath(Env("XDG_CONFIG_HOME"), Env("HOME"));
  if (!settings_path.empty()) {
    std::string text;
    if (zz::ReadSettingsFile(settings_path, text, error)) {
      skipped = zz::ParseSettingsLines(text, settings_path, options, languages);
    } else {
      skipped.push_back({0, error});
    }
  }
  for (const zz::SkippedSetting& s : skipped) {
    std::fprintf(stderr, "zigzaggo: %s (skipped)\n", s.why.c_str());
  }
  zz::ParseCommandLine(args, options, error, languages);

  // The game moves into its data directory: a printout file named relative to where it was
  // started is found from there first.
  std::string start_dir;
  if (char* here = ::getcwd(nullptr, 0)) {
    start_dir = here;
    std::free(here);
  }
  if (options.printer.empty()) options.printer = Env("ZIGZAGGO_PRINTER");
  options.printer = zz::ResolvePrinterPath(options.printer, Env("HOME"), start_dir);
  // The record is written where the game was started, like a printout file.
  if (!options.record.empty()) {
    options.record = zz::ResolvePrinterPath(options.record, Env("HOME"), start_dir);
  }

  zz::ChooseLanguage(options.language, locale_dir);
  zz::EnterDataDir();
  zz::SdlHost host(options, zz::PlayerDataDir(Env("XDG_DATA_HOME"), Env("HOME")));
  if (!skipped.empty()) host.NoteSettingsLineSkipped(skipped.front().line);
  return zz::RunGame(host);
}
