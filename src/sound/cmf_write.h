// Writing Creative Music Files (".CMF"): the header, the instrument block of 16-byte OPL2
// register sets and the music block of delta times and MIDI-like events. Used by the tune
// builder of zigzaggo-tool and by the tests; the game itself only reads tunes.
#ifndef ZZ_SOUND_CMF_WRITE_H
#define ZZ_SOUND_CMF_WRITE_H

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace zz {

// One instrument as the file stores it: modulator and carrier values of registers 20h, 40h,
// 60h, 80h and E0h in pairs, then C0h, then five unused bytes.
using CmfPatch = std::array<uint8_t, 16>;

// A sustained tone: both operators attack at once and hold until the key goes off, then fade by
// release rate 10.
CmfPatch HeldTone();

struct CmfWriter {
  int version = 0x0101;
  int ticks_per_quarter = 48;
  int ticks_per_second = 96;
  int basic_tempo = 120;
  std::string title;  // stored after the header when not empty
  std::array<uint8_t, 16> channel_in_use{1};
  std::vector<CmfPatch> instruments{HeldTone()};
  std::vector<uint8_t> music;  // delta times and events

  // A delta time: seven bits a byte, most significant first, the top bit set on all but the last.
  CmfWriter& Delta(uint32_t ticks);
  CmfWriter& Bytes(std::initializer_list<int> bytes);
  // A delta time followed by one event.
  CmfWriter& At(uint32_t delta, std::initializer_list<int> event) {
    return Delta(delta).Bytes(event);
  }
  // The end of the track, `delta` ticks after the last event.
  CmfWriter& End(uint32_t delta) { return At(delta, {0xFF, 0x2F, 0x00}); }

  // The whole file: header, title, instruments, music.
  std::vector<uint8_t> Build() const;
};

}  // namespace zz

#endif  // ZZ_SOUND_CMF_WRITE_H
