// A small writer of Creative Music Files for the tests and the fuzz seeds.
#ifndef ZZ_TESTS_UNIT_FM_CMF_WRITER_H
#define ZZ_TESTS_UNIT_FM_CMF_WRITER_H

#include <array>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace zz::testing {

// A sustained tone: both operators attack at once and hold until the key goes off, then
// fade by release rate 10.
inline std::array<uint8_t, 16> HeldTone() {
  return {0x21, 0x21, 0x10, 0x00, 0xF0, 0xF0, 0x0A, 0x0A, 0x00, 0x00, 0x00, 0, 0, 0, 0, 0};
}

struct CmfWriter {
  int version = 0x0101;
  int ticks_per_quarter = 48;
  int ticks_per_second = 96;
  int basic_tempo = 120;
  std::vector<std::array<uint8_t, 16>> instruments{HeldTone()};
  std::vector<uint8_t> music;  // delta times and events

  CmfWriter& Delta(uint32_t ticks) {
    uint8_t groups[5];
    int n = 0;
    do {
      groups[n++] = ticks & 0x7F;
      ticks >>= 7;
    } while (ticks != 0);
    while (n-- > 0) music.push_back(static_cast<uint8_t>(groups[n] | (n > 0 ? 0x80 : 0)));
    return *this;
  }
  CmfWriter& Bytes(std::initializer_list<int> bytes) {
    for (int b : bytes) music.push_back(static_cast<uint8_t>(b));
    return *this;
  }
  // A delta time followed by one event.
  CmfWriter& At(uint32_t delta, std::initializer_list<int> event) {
    return Delta(delta).Bytes(event);
  }
  CmfWriter& End(uint32_t delta) { return At(delta, {0xFF, 0x2F, 0x00}); }

  std::vector<uint8_t> Build() const {
    std::vector<uint8_t> f(40, 0);
    const auto word = [&f](size_t at, int value) {
      f[at] = static_cast<uint8_t>(value & 0xFF);
      f[at + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
    };
    f[0] = 'C';
    f[1] = 'T';
    f[2] = 'M';
    f[3] = 'F';
    word(4, version);
    word(6, 40);
    word(8, 40 + 16 * static_cast<int>(instruments.size()));
    word(10, ticks_per_quarter);
    word(12, ticks_per_second);
    f[20] = 1;  // channel 1 in use
    word(36, static_cast<int>(instruments.size()));
    word(38, basic_tempo);
    for (const auto& in : instruments) f.insert(f.end(), in.begin(), in.end());
    f.insert(f.end(), music.begin(), music.end());
    return f;
  }
};

}  // namespace zz::testing

#endif  // ZZ_TESTS_UNIT_FM_CMF_WRITER_H
