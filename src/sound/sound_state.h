// The game's sound state, set once by InitSound and never changed afterwards.
#ifndef ZZ_SOUND_SOUND_STATE_H
#define ZZ_SOUND_SOUND_STATE_H

#include <cstdint>
#include <string>
#include <vector>

namespace zz {

struct BankSound {
  std::vector<uint8_t> data;  // empty: the sound is silent
  int rate_hz = 0;
  int packing = 0;  // 0 8-bit unsigned, 1 4-bit ADPCM, 2 2.6-bit ADPCM, other 2-bit ADPCM
};

struct SoundState {
  int soundCard = 0;                  // flag: digitised sound through the card
  int musicOn = 0;                    // flag: FM driver resident and at least one tune
  BankSound bank[3];                  // click, miss, hint
  std::vector<std::string> tuneList;  // at most 50 names
  int tuneCount = 0;
  std::vector<uint8_t> musicBuffer;  // 65534 bytes: the tune being played, made afresh for each
};

}  // namespace zz

#endif  // ZZ_SOUND_SOUND_STATE_H
