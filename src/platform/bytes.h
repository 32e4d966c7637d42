// Numbers in file bytes, little-endian as DOS files store them.
#ifndef ZZ_PLATFORM_BYTES_H
#define ZZ_PLATFORM_BYTES_H

#include <cstdint>

namespace zz {

inline uint16_t ReadWord(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

inline int16_t ReadSignedWord(const uint8_t* p) {
  return static_cast<int16_t>(ReadWord(p));
}

inline uint32_t ReadDword(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

}  // namespace zz

#endif  // ZZ_PLATFORM_BYTES_H
