// The main screen's loop: one pass reads the mouse, the tool panel's buttons and the picture
// area, the keys A and M, a drawing dropped on the window, and the music, until the stop sign
// is released.
//
// Two things happen inside calls that do not look like it:
// - The loop never sleeps itself. Each pass starts in MousePresses (platform/mouse.cpp), which
//   waits in Host::IdleWait when nothing has arrived since the last pass: the window sleeps
//   until input, a frame or a sound needs it; the headless host moves its virtual clock on; the
//   page returns to the browser. A pass that finds input runs at once.
// - Any wait of the host (IdleWait, a delay, a poll) may end the whole game by throwing
//   ProgramEnd (platform/host_interface.h): the window was closed, TERM, INT or HUP arrived, or a
//   fatal message has been shown. RunGame (app/startup.cpp) catches it; everything the game
//   holds closes itself on the way out, so no code between needs to clean up.
#ifndef ZZ_APP_MAIN_LOOP_H
#define ZZ_APP_MAIN_LOOP_H

#include "app/game.h"

namespace zz {

// The main loop, until the quit button is released.
void RunMainLoop(Game& g);

}  // namespace zz

#endif  // ZZ_APP_MAIN_LOOP_H
