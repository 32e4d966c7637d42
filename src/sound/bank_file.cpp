/*
 * Builds a sound bank in memory and finds the time constant for a sample rate. WriteBank lays down
 * the tag and the whole offset table first, then appends the records one at a time and fills in
 * their table entries. A refused record discards everything built so far; success leaves `error`
 * untouched.
 */
#include "sound/bank_file.h"
#include "platform/bytes.h"

#include <algorithm>
#include <cstdlib>

namespace zz {

namespace {

constexpr char kBankTag[7] = {'Z', 'Z', 'S', 'O', 'U', 'N', 'D'};
constexpr size_t kRecordNameBytes = 8;
constexpr size_t kRecordsStart = kBankTableStart + 4 * kBankSoundSlots;
static_assert(sizeof kBankTag == kBankTableStart, "the tag fills the bytes before the table");

}  // namespace

int NearestTimeConstant(int rate_hz) {
  if (rate_hz < kSlowestCardRate || rate_hz > kBankFastestRate) return -1;
  int best = 0;
  for (int tc = 1; tc <= kBankFastestTimeConstant; ++tc) {
    // Rates rise with the constant, so the strict comparison keeps the slower one on a tie. For
    // 11025 Hz, 165 gives about 10989 and 166 about 11111, so 165 wins.
    if (std::abs(BankSoundRate(tc) - rate_hz) < std::abs(BankSoundRate(best) - rate_hz)) best = tc;
  }
  return best;
}

std::vector<uint8_t> WriteBank(const std::vector<BankRecord>& records, std::string& error) {
  if (records.empty()) {
    error = "a bank needs at least one sound";
    return {};
  }
  if (records.size() > static_cast<size_t>(kBankSoundSlots)) {
    error = "a bank holds at most 32 sounds, not " + std::to_string(records.size());
    return {};
  }
  std::vector<uint8_t> bank(kRecordsStart, 0);
  for (size_t i = 0; i < sizeof kBankTag; ++i) bank[i] = static_cast<uint8_t>(kBankTag[i]);
  for (size_t n = 0; n < records.size(); ++n) {
    const BankRecord& r = records[n];
    const std::string which = "sound " + std::to_string(n + 1);
    if (r.data.size() > static_cast<size_t>(kMaxBankSoundLength)) {
      error = which + " holds " + std::to_string(r.data.size()) +
              " bytes; the game loads at most " + std::to_string(kMaxBankSoundLength);
      return {};
    }
    if (r.time_constant < 0 || r.time_constant > kBankFastestTimeConstant) {
      error = which + " has time constant " + std::to_string(r.time_constant) +
              "; the game plays 0 to " + std::to_string(kBankFastestTimeConstant);
      return {};
    }
    if (r.packing < 0 || r.packing > 255) {
      error = which + " has packing code " + std::to_string(r.packing) + "; a code is one byte";
      return {};
    }
    // The record starts at the current end of the bank, the first one at 7 + 4 * 32 = 135. Table
    // entries without a sound stay 0.
    const size_t at = bank.size();
    WriteLe(bank, kBankTableStart + 4 * n, static_cast<uint32_t>(at), 4);
    // The bank has to grow before the fields are written by index. The zeros pad names shorter
    // than 8 characters; longer ones are cut.
    bank.resize(at + kBankRecordHeader + r.data.size(), 0);
    for (size_t k = 0; k < r.name.size() && k < kRecordNameBytes; ++k) {
      bank[at + k] = static_cast<uint8_t>(r.name[k]);
    }
    bank[at + 8] = static_cast<uint8_t>(r.packing);
    bank[at + 9] = static_cast<uint8_t>(r.time_constant);
    WriteLe(bank, at + 10, static_cast<uint32_t>(r.data.size()), 2);
    std::copy(r.data.begin(), r.data.end(),
              bank.begin() + static_cast<long>(at + kBankRecordHeader));
  }
  return bank;
}

}  // namespace zz
