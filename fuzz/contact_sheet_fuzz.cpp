// Feeds arbitrary bytes to zigzaggo-tool as it draws a contact sheet of a folder holding one
// picture (see picture_files.h for how one input holds its three files).
#include <cstddef>
#include <cstdint>

#include "commands.h"
#include "picture_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string dir = zz::fuzz::PutPictureFiles("sheet", data, size);
  zz::tool::ContactSheet({zz::fuzz::ScratchFolder() + "/sheet.png", dir});
  return 0;
}
