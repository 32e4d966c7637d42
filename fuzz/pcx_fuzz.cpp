// Draws arbitrary bytes as a PCX file at the places the game uses.
#include <cstddef>
#include <cstdint>

#include "files/container.h"
#include "files/pcx.h"
#include "platform/host/headless/headless_host.h"
#include "platform/machine.h"
#include "platform/screen.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static zz::HeadlessHost host;
  static zz::Machine m(host);
  static bool ready = false;
  if (!ready) {
    zz::SetGraphicsMode(m);
    ready = true;
  }
  const int places[][2] = {{0, 13}, {130, 18}, {479, 79}, {-5, -3}};
  for (const auto& place : places) {
    zz::SetTextCursor(m, 1, 1);
    zz::MemoryInput in(data, size);
    zz::DrawPcx(m, in, place[0], place[1]);
  }
  return 0;
}
