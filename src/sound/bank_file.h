// Writing sound banks in the layout LoadBankSound reads: a 7-byte tag, the table of 32 record
// offsets, then the records one after another.
#ifndef ZZ_SOUND_BANK_FILE_H
#define ZZ_SOUND_BANK_FILE_H

#include <cstdint>
#include <string>
#include <vector>

#include "sound/toolbox.h"

namespace zz {

// The time constant of the card's fastest bank rate, 22222 Hz.
constexpr int kBankFastestTimeConstant = 211;

struct BankRecord {
  std::string name;  // up to 8 characters, kept in the record's unread first bytes
  int packing = 0;   // 0 8-bit unsigned, 1 4-bit ADPCM, 2 2.6-bit ADPCM, 3 2-bit ADPCM
  int time_constant = 0;
  std::vector<uint8_t> data;  // as stored: already packed when packing is not 0
};

// The time constant whose rate, 1000000 / (256 - TC), lies nearest rate_hz (the slower one when
// two are as near); -1 when rate_hz is outside kSlowestCardRate to kBankFastestRate.
int NearestTimeConstant(int rate_hz);

// The bytes of a bank holding the records as sounds 1, 2, ... in order. Empty, with `error`
// saying why, when there is no record or more than 32, or a record is longer than the game
// loads, has a time constant outside 0 to 211 or a packing code outside 0 to 255.
std::vector<uint8_t> WriteBank(const std::vector<BankRecord>& records, std::string& error);

}  // namespace zz

#endif  // ZZ_SOUND_BANK_FILE_H
