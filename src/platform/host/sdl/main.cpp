// The game with its window: the player's settings file and command line, then the game inside
// its data directory.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/startup.h"
#include "platform/datadir.h"
#include "platform/host/sdl/sdl_host.h"
#include "platform/messages.h"
#include "platform/options.h"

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

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  zz::GameOptions options;
  std::string error;
  // The command line alone first, so that --help and a wrong option are answered whatever the
  // settings file holds; then the file, with the command line over it.
  switch (zz::ParseCommandLine(args, options, error)) {
    case zz::OptionsOutcome::kHelp:
      std::fputs(zz::OptionsHelp().c_str(), stdout);
      return 0;
    case zz::OptionsOutcome::kVersion:
      std::printf("zigzaggo %s\n", ZZ_VERSION);
      return 0;
    case zz::OptionsOutcome::kRefused:
      return Refuse(error);
    case zz::OptionsOutcome::kPlay:
      break;
  }
  options = zz::GameOptions{};
  const std::string settings_path = zz::SettingsFilePath(Env("XDG_CONFIG_HOME"), Env("HOME"));
  if (!settings_path.empty()) {
    std::ifstream in(settings_path, std::ios::binary);
    if (in) {
      std::ostringstream text;
      text << in.rdbuf();
      if (!zz::ParseSettingsText(text.str(), settings_path, options, error)) return Refuse(error);
    }
  }
  zz::ParseCommandLine(args, options, error);

  zz::ChooseLanguage(options.language, zz::LocaleDirBesideProgram());
  zz::EnterDataDir();
  zz::SdlHost host(options, zz::PlayerDataDir(Env("XDG_DATA_HOME"), Env("HOME")));
  return zz::RunGame(host);
}
