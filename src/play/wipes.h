// The wipes that clear the picture area when a picture starts: fourteen animated patterns in a
// random colour, none repeated before all fourteen have been shown.
#ifndef ZZ_PLAY_WIPES_H
#define ZZ_PLAY_WIPES_H

#include "platform/machine.h"
#include "ui/sprites.h"

namespace zz {

struct Game;

constexpr int kWipePatterns = 14;

// Picks a colour 0 to 14 and a pattern not used yet, runs it and leaves the area white.
void PlayWipe(Game& g);
// Pattern k (1 to 14) in colour c, without the final white fill.
void RunWipePattern(Machine& m, const SpriteBank& sprites, int k, int c);

}  // namespace zz

#endif  // ZZ_PLAY_WIPES_H
