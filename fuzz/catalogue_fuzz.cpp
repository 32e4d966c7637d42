// Reads arbitrary bytes as the compiled catalogue of a language (LC_MESSAGES/zigzaggo.mo), as the
// game binds its language at start, and looks up a few of the game's words and the catalogue's
// own keys.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "fuzz_files.h"
#include "platform/catalogue.h"
#include "platform/messages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string locale_dir = zz::fuzz::ScratchFolder() + "/locale";
  std::filesystem::create_directories(locale_dir + "/xx/LC_MESSAGES");
  zz::fuzz::PutFile(std::string("locale/xx/LC_MESSAGES/") + zz::kMessageDomain + ".mo", data, size);
  // A region and a second choice, so that each name of the language is tried.
  zz::BindCatalogue("xx_YY.UTF-8@euro:de", locale_dir);
  std::string translation;
  for (const char* key : {"button\004Oops", "alert\004opening picture!", "", "\004"}) {
    if (zz::CatalogueText(key, translation) && translation.empty()) __builtin_trap();
  }
  // Every text of the file between its NULs (a catalogue ends each of its strings with one).
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\0', at);
    if (end == std::string::npos) end = text.size();
    if (zz::CatalogueText(text.substr(at, end - at), translation) && translation.empty()) {
      __builtin_trap();
    }
    at = end + 1;
  }
  zz::BindCatalogue("en", locale_dir);
  return 0;
}
