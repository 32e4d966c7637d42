// Reads arbitrary bytes as the user's folder settings (user-dirs.dirs) to find the pictures
// folder a printout is saved in.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "desktop/printer_backends.h"
#include "fuzz_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string home = zz::fuzz::ScratchFolder();
  zz::fuzz::PutFile("user-dirs.dirs", data, size);
  bool in_pictures = false;
  const std::string folder = zz::printing::PicturesFolder(home, home, in_pictures);
  if (folder.empty() || !std::filesystem::is_directory(folder)) __builtin_trap();
  return 0;
}
