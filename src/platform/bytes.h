// Numbers in file bytes, little-endian as DOS files store them: read, appended and written in
// place.
#ifndef ZZ_PLATFORM_BYTES_H
#define ZZ_PLATFORM_BYTES_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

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

// Appends value as `bytes` little-endian bytes (2 for a word, 4 for a dword).
inline void AppendLe(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}
inline void AppendLe(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

// Writes value as `bytes` little-endian bytes from out[at] on; out already holds them.
inline void WriteLe(std::vector<uint8_t>& out, size_t at, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out[at + i] = static_cast<uint8_t>(value >> (8 * i));
}
inline void WriteLe(std::string& out, size_t at, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out[at + i] = static_cast<char>((value >> (8 * i)) & 0xff);
}

}  // namespace zz

#endif  // ZZ_PLATFORM_BYTES_H
