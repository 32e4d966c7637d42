// Unpacks arbitrary bytes as a picture container; then packs them and checks that they unpack
// to the same bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "files/container.h"
#include "files/pack.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zz::MemoryInput in(data, size);
  zz::MemoryOutput out;
  zz::DecompressContainer(in, out, 1 << 20);

  if (size > 0 && size <= 65536) {
    zz::PackOptions options;
    options.block_size = 1 + data[0] * 128;
    const std::vector<uint8_t> packed = zz::PackContainer(data, size, options);
    zz::MemoryInput again(packed);
    zz::MemoryOutput back;
    if (zz::DecompressContainer(again, back, 1 << 20) != zz::kContainerOk) __builtin_trap();
    if (back.bytes != std::vector<uint8_t>(data, data + size)) __builtin_trap();
  }
  return 0;
}
