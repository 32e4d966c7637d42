// A picture's three files made from one input, for the tool's commands that read pictures.
#ifndef ZZ_FUZZ_PICTURE_FILES_H
#define ZZ_FUZZ_PICTURE_FILES_H

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "fuzz_files.h"

namespace zz::fuzz {

// The input is the length of STEM.DOT and of STEM.1 (two bytes each, low byte first), then
// STEM.DOT, STEM.1 and, the rest, STEM.2; a part cut short is what there is of it. The three
// files are written as FUZZ.DOT, FUZZ.1 and FUZZ.2 in `folder` of the scratch folder, alone
// there; returns the folder's path.
inline std::string PutPictureFiles(const std::string& folder, const uint8_t* data, size_t size) {
  const std::filesystem::path dir = std::filesystem::path(ScratchFolder()) / folder;
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  std::filesystem::create_directories(dir);
  size_t lengths[2] = {0, 0};
  for (int i = 0; i < 2; ++i) {
    const size_t at = 2 * static_cast<size_t>(i);
    if (at + 1 < size) lengths[i] = data[at] | static_cast<size_t>(data[at + 1]) << 8;
  }
  size_t at = size < 4 ? size : 4;
  const char* const names[3] = {"FUZZ.DOT", "FUZZ.1", "FUZZ.2"};
  for (int i = 0; i < 3; ++i) {
    const size_t left = size - at;
    const size_t part = i < 2 && lengths[i] < left ? lengths[i] : left;
    PutFile(folder + "/" + names[i], data + at, part);
    at += part;
  }
  return dir.string();
}

}  // namespace zz::fuzz

#endif  // ZZ_FUZZ_PICTURE_FILES_H
