// Feeds arbitrary bytes to zigzaggo-tool as it turns a text score into a CMF tune.
#include <cstddef>
#include <cstdint>

#include "tool_run.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zz::fuzz::RunToolOn(zz::tool::TuneBuild, "score.tune", {"IN", "DIR/out.cmf"}, data, size);
  return 0;
}
