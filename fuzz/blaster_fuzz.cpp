// Starts the game's sound with an arbitrary BLASTER setting, on the test host, as the game does
// at start-up, and checks it as the WAV player does.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/host/headless/headless_host.h"
#include "platform/host_interface.h"
#include "platform/machine.h"
#include "sound/sound.h"
#include "sound/sound_state.h"
#include "sound/toolbox.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string settings(reinterpret_cast<const char*>(data), size < 128 ? size : 128);
  settings = settings.substr(0, settings.find('\0'));
  zz::HeadlessHost host;
  host.conditions.env["BLASTER"] = settings;
  zz::Machine m(host);
  host.Attach(m);
  zz::SoundState sound;
  try {
    zz::InitSound(m, sound);
  } catch (const zz::ProgramEnd&) {
  }
  const int result = zz::CheckWaveSettings(settings);
  if (result < -2 || result > 1) __builtin_trap();
  return 0;
}
