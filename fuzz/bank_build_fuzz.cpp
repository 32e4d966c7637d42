// Feeds arbitrary bytes to zigzaggo-tool as it turns a WAV into a sound bank.
#include <cstddef>
#include <cstdint>

#include "tool_run.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zz::fuzz::RunToolOn(zz::tool::BankBuild, "in.wav", {"DIR/out.pow", "IN"}, data, size);
  return 0;
}
