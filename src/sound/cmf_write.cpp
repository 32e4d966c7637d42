/*
 * Assembles a tune file from the writer's fields. Delta and Bytes append to the music block and
 * can be chained; Build then works out the offsets and copies all parts into one buffer, leaving
 * the writer unchanged. Build adds no end event, so End has to be called before it if the tune is
 * to have one.
 */
#include "sound/cmf_write.h"

#include <algorithm>
#include <cstddef>

namespace zz {

namespace {

constexpr size_t kHeaderSize = 40;

}  // namespace

CmfPatch HeldTone() {
  return {0x21, 0x21, 0x10, 0x00, 0xF0, 0xF0, 0x0A, 0x0A, 0x00, 0x00, 0x00, 0, 0, 0, 0, 0};
}

CmfWriter& CmfWriter::Delta(uint32_t ticks) {
  // Five groups of seven bits are enough for 32 bits. They are collected lowest first and written
  // in reverse: 200 becomes 0x81 0x48, and 0 still gives one byte.
  uint8_t groups[5];
  int n = 0;
  do {
    groups[n++] = ticks & 0x7F;
    ticks >>= 7;
  } while (ticks != 0);
  while (n-- > 0) music.push_back(static_cast<uint8_t>(groups[n] | (n > 0 ? 0x80 : 0)));
  return *this;
}

CmfWriter& CmfWriter::Bytes(std::initializer_list<int> bytes) {
  for (int b : bytes) music.push_back(static_cast<uint8_t>(b));
  return *this;
}

std::vector<uint8_t> CmfWriter::Build() const {
  // The extra byte is the title's closing zero, left by the zero-filled buffer. With no title and
  // one instrument, the music starts at 40 + 16 = 56.
  const size_t title_size = title.empty() ? 0 : title.size() + 1;
  const size_t instrument_offset = kHeaderSize + title_size;
  const size_t music_offset = instrument_offset + 16 * instruments.size();
  std::vector<uint8_t> f(music_offset + music.size(), 0);
  const auto word = [&f](size_t at, size_t value) {
    f[at] = static_cast<uint8_t>(value & 0xFF);
    f[at + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
  };
  f[0] = 'C';
  f[1] = 'T';
  f[2] = 'M';
  f[3] = 'F';
  word(4, static_cast<size_t>(version));
  word(6, instrument_offset);
  word(8, music_offset);
  word(10, static_cast<size_t>(ticks_per_quarter));
  word(12, static_cast<size_t>(ticks_per_second));
  if (title_size > 0) {
    word(14, kHeaderSize);
    std::copy(title.begin(), title.end(), f.begin() + kHeaderSize);
  }
  std::copy(channel_in_use.begin(), channel_in_use.end(), f.begin() + 20);
  word(36, instruments.size());
  word(38, static_cast<size_t>(basic_tempo));
  for (size_t i = 0; i < instruments.size(); ++i) {
    std::copy(instruments[i].begin(), instruments[i].end(),
              f.begin() + static_cast<ptrdiff_t>(instrument_offset + 16 * i));
  }
  std::copy(music.begin(), music.end(), f.begin() + static_cast<ptrdiff_t>(music_offset));
  return f;
}

}  // namespace zz
