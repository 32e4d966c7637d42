// The title window that opens a run of the game and the goodbye that ends it.
#ifndef ZZ_APP_TITLE_H
#define ZZ_APP_TITLE_H

#include "app/game.h"

namespace zz {

// The title picture, the version and an "Ok" button in a window over the freshly drawn main
// screen, with the greeting sound and the title tune. Waits for "Ok" or Enter and puts the screen
// back exactly as it was. Called while the pointer is hidden; returns with it visible.
void ShowTitle(Game& g);

// After the main loop: the picture area turns white, the music stops and the goodbye effect
// plays. Returns with the pointer hidden.
void ShowFarewell(Game& g);

}  // namespace zz

#endif  // ZZ_APP_TITLE_H
