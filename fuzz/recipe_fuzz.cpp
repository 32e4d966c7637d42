// Feeds arbitrary bytes to zigzaggo-tool as it turns a wave recipe into a WAV.
#include <cstddef>
#include <cstdint>

#include "tool_run.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zz::fuzz::RunToolOn(zz::tool::WaveSynth, "recipe.txt", {"IN", "DIR/out.wav"}, data, size);
  return 0;
}
