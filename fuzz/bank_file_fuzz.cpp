// Reads arbitrary bytes as the sound bank file (dots.pow) on the headless host, as the game
// loads its click, miss and hint, and plays the sound read on the sound card to its end.
#include <cstddef>
#include <cstdint>

#include "fuzz_files.h"
#include "platform/host/headless/headless_host.h"
#include "platform/machine.h"
#include "sound/adpcm.h"
#include "sound/toolbox.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // The first byte picks the sound and how much memory there is; the rest is the bank file.
  const int n = data[0] % 34;
  const std::string path = zz::fuzz::PutFile("DOTS.POW", data + 1, size - 1);
  zz::HeadlessHost host;
  host.conditions.env["BLASTER"] = "A220 I7 D1";
  host.conditions.memory_bytes = int64_t{data[0]} * 160;
  zz::Machine m(host);
  host.Attach(m);
  const zz::BankSound sound = zz::LoadBankSound(m, path, n);
  if (sound.data.size() > zz::kMaxBankSoundLength) __builtin_trap();
  if (sound.data.empty()) return 0;
  zz::PlayBankSound(m, sound.data, sound.rate_hz, sound.packing);
  // The sound is heard to its end, and a tenth of a second more.
  if (sound.rate_hz <= 0) return 0;
  const auto samples =
      static_cast<int64_t>(zz::DecodeBankSamples(sound.data, sound.packing).size());
  host.WaitUntil(host.NowMicros() + samples * 1000000 / sound.rate_hz + 100000);
  return 0;
}
