// The game with its window.
#include "app/startup.h"
#include "platform/host/sdl/sdl_host.h"

int main() {
  zz::SdlHost host;
  return zz::RunGame(host);
}
