// The program's entry: start-up checks, screen set-up, the main loop and the orderly end.
#ifndef ZZ_APP_STARTUP_H
#define ZZ_APP_STARTUP_H

#include "app/game.h"

namespace zz {

// Runs the whole game on the given host until it ends (quit, window close, fatal message).
int RunGame(Host& host);

}  // namespace zz

#endif  // ZZ_APP_STARTUP_H
