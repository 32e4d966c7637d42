// Feeds arbitrary bytes to zigzaggo-tool as it checks a picture's three files (see
// picture_files.h for how one input holds them).
#include <cstddef>
#include <cstdint>

#include "commands.h"
#include "picture_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string dir = zz::fuzz::PutPictureFiles("check", data, size);
  zz::tool::PictureCheck({dir + "/FUZZ"});
  return 0;
}
