// Feeds arbitrary bytes to the WAV header reader and the settings-string check.
#include <cstddef>
#include <cstdint>
#include <string>

#include "sound/toolbox.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zz::WaveHeader header;
  if (zz::ParseWaveHeader(data, size, header)) {
    const uint64_t playable = zz::PlayableWaveBytes(header, size);
    if (playable + header.data_offset > size && playable != 0) __builtin_trap();
  }
  const std::string settings(reinterpret_cast<const char*>(data), size < 64 ? size : 64);
  const int result = zz::CheckWaveSettings(settings);
  if (result < -2 || result > 1) __builtin_trap();
  return 0;
}
