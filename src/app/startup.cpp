#include "app/startup.h"

namespace zz {

int RunGame(Host& host) {
  Machine machine(host);
  host.Attach(machine);
  try {
    Game g(machine);
    RunMainLoop(g);
  } catch (const ProgramEnd&) {
  }
  return 0;
}

void RunMainLoop(Game&) {}

}  // namespace zz
