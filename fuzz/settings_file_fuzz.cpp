// Reads arbitrary bytes as the player's settings file, from disk as the game reads it at start:
// the file where the game looks for it, read, its lines taken, and the printer named in it put
// where the game would print.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "desktop/options.h"
#include "fuzz_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The scratch folder stands for XDG_CONFIG_HOME, so the file is <folder>/zigzaggo/zigzaggo.conf.
  const std::string path = zz::SettingsFilePath(zz::fuzz::ScratchFolder(), "");
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  zz::fuzz::PutFile("zigzaggo/zigzaggo.conf", data, size);
  std::string text, error;
  zz::GameOptions options;
  if (zz::ReadSettingsFile(path, text, error)) {
    if (text.size() > static_cast<size_t>(zz::kMaxSettingsBytes)) __builtin_trap();
    const std::vector<std::string> skipped = zz::ParseSettingsText(text, path, options);
    for (const std::string& why : skipped) {
      if (why.find('\n') != std::string::npos) __builtin_trap();
    }
  } else if (error.empty() || size <= static_cast<size_t>(zz::kMaxSettingsBytes)) {
    __builtin_trap();
  }
  if (options.window_scale < 0 || options.window_scale > zz::kMaxWindowScale) __builtin_trap();
  if (options.print_delay_s < 0 || options.print_delay_s > zz::kMaxPrintDelaySeconds) {
    __builtin_trap();
  }
  zz::ResolvePrinterPath(options.printer, "/home/player", "/home/player/games");
  return 0;
}
