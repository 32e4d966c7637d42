// Feeds arbitrary bytes to the settings file reader and, one word a line, to the command line.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "desktop/options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  zz::GameOptions options;
  // Every line the file reader cannot use is skipped, and what it takes stays in range.
  zz::ParseSettingsText(text, "zigzaggo.conf", options);
  if (options.window_scale < 0 || options.window_scale > zz::kMaxWindowScale) __builtin_trap();
  std::string error;
  std::vector<std::string> words;
  size_t at = 0;
  while (at <= text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    words.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  zz::GameOptions from_line;
  zz::ParseCommandLine(words, from_line, error);
  if (from_line.window_scale < 0 || from_line.window_scale > zz::kMaxWindowScale) __builtin_trap();
  return 0;
}
