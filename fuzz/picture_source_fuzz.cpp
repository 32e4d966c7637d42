// Feeds arbitrary bytes to zigzaggo-tool as it turns a picture source into a picture's three files.
#include <cstddef>
#include <cstdint>

#include "tool_run.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zz::fuzz::RunToolOn(zz::tool::PictureBuild, "source.txt", {"IN", "DIR"}, data, size);
  return 0;
}
