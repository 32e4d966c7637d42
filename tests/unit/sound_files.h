// Small sound files for the tests: WAV effects and CMF tunes written on the spot.
#ifndef ZZ_TESTS_UNIT_SOUND_FILES_H
#define ZZ_TESTS_UNIT_SOUND_FILES_H

#include <cstdint>
#include <string>

#include "sound/cmf_write.h"

namespace zz::testing {

// A mono 8-bit WAV file of `samples` samples at 11025 Hz.
inline std::string WaveFile(uint32_t samples) {
  std::string f(
      "RIFF\0\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x11\x2b\0\0\x11\x2b\0\0\x01\0\x08\0data", 40);
  for (int i = 0; i < 4; ++i) f += static_cast<char>(samples >> (8 * i));
  f.append(samples, static_cast<char>(200));
  return f;
}

// A tune of one note lasting `ticks` ticks of the writer's clock (96 a second).
inline std::string Tune(uint32_t ticks) {
  CmfWriter w;
  w.At(0, {0xC0, 0}).At(0, {0x90, 60, 100}).At(ticks, {0x80, 60, 0}).End(0);
  const auto bytes = w.Build();
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace zz::testing

#endif  // ZZ_TESTS_UNIT_SOUND_FILES_H
