// Feeds arbitrary bytes to the sound bank reader and the ADPCM decoders.
#include <cstddef>
#include <cstdint>

#include "sound/adpcm.h"
#include "sound/toolbox.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // The first byte picks the sound and how much memory there is; the rest is the bank.
  const int n = data[0] % 34;
  const int64_t free_bytes = int64_t{data[0]} * 160;
  const zz::BankSound sound = zz::ParseBankSound(data + 1, size - 1, n, free_bytes);
  if (sound.data.size() > zz::kMaxBankSoundLength) __builtin_trap();
  const auto samples = zz::DecodeBankSamples(sound.data, sound.packing);
  if (!sound.data.empty() && samples.empty()) __builtin_trap();
  return 0;
}
