// Plays arbitrary bytes as a WAV effect on the headless host's sound card, as the game plays its
// effects: the header read, then the samples handed to the card block by block and heard to
// their end.
#include <cstddef>
#include <cstdint>

#include "fuzz_files.h"
#include "platform/host/headless/headless_host.h"
#include "platform/host_interface.h"
#include "platform/machine.h"
#include "sound/toolbox.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = zz::fuzz::PutFile("EFFECT.WAV", data, size);
  zz::HeadlessHost host;
  host.record_audio = true;
  host.conditions.env["BLASTER"] = "A220 I7 D1";
  zz::Machine m(host);
  host.Attach(m);
  try {
    zz::PlayWaveFile(m, path);
  } catch (const zz::ProgramEnd&) {
    // A bad header prints the toolbox's message and ends the program.
  }
  // Never longer than the longest effect played, and a little for the card's reset.
  if (host.NowMicros() > static_cast<int64_t>(zz::kLongestWaveMicros) + 1000000) __builtin_trap();
  return 0;
}
