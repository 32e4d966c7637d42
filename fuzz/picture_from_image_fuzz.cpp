// Feeds arbitrary bytes to zigzaggo-tool as it turns a PNG line drawing into a picture.
#include <cstddef>
#include <cstdint>

#include "tool_run.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zz::fuzz::RunToolOn(zz::tool::PictureFromImage, "lines.png",
                      {"IN", "FUZZ", "--dots", "12", "DIR"}, data, size);
  return 0;
}
