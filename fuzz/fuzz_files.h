// A folder of the fuzz target's own, made once per process, for readers that take a file.
#ifndef ZZ_FUZZ_FUZZ_FILES_H
#define ZZ_FUZZ_FUZZ_FILES_H

#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace zz::fuzz {

inline const std::string& ScratchFolder() {
  static const std::string folder = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "zz-fuzz-XXXXXX").string();
    return std::string(::mkdtemp(pattern.data()));
  }();
  return folder;
}

// Writes the bytes as the file `name` in the scratch folder; returns its path.
inline std::string PutFile(const std::string& name, const uint8_t* data, size_t size) {
  const std::string path = ScratchFolder() + "/" + name;
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  return path;
}

}  // namespace zz::fuzz

#endif  // ZZ_FUZZ_FUZZ_FILES_H
