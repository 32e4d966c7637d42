// Reads arbitrary bytes as a script of the headless runner and, when it is one, runs it on the
// headless host with a game that only waits for the script's end, so that every host line is
// set up and every timed input is delivered in its turn.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

#include "platform/host/headless/script.h"
#include "platform/host_interface.h"

namespace {

int WaitForTheEnd(zz::Host& host) {
  try {
    host.WaitUntil(std::numeric_limits<int64_t>::max() / 2);
  } catch (const zz::ProgramEnd&) {
    return 0;
  }
  return 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  zz::Script script;
  std::string error;
  const bool read = zz::ParseScript(text, script, error);
  if (!read && error.empty()) __builtin_trap();
  if (!read) return 0;
  zz::ScriptOptions options;
  options.echo_text = false;
  zz::ScriptResult result;
  const int status = zz::RunScript(text, options, result, WaitForTheEnd);
  // The script read once reads again, and it runs to its end: the game never ends it first. (A
  // screenshot has no screen to take here, so the status may say an output failed.)
  if (status == 2 || !result.script_ended) __builtin_trap();
  return 0;
}
