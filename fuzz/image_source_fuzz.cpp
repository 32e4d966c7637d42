// Feeds arbitrary bytes to zigzaggo-tool as it turns an image source into a packed image.
#include <cstddef>
#include <cstdint>

#include "tool_run.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zz::fuzz::RunToolOn(zz::tool::ImageBuild, "image.txt",
                      {"IN", "DIR/out.tny", "--width", "64", "--height", "48"}, data, size);
  return 0;
}
