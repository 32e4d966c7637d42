// The picture selection dialog: a scrolling list of the picture files, ten at a time, with up
// and down arrows, "Ok" and "Cancel".
#ifndef ZZ_UI_PICTURE_DIALOG_H
#define ZZ_UI_PICTURE_DIALOG_H

#include <cstdint>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "platform/random.h"
#include "sound/sound_state.h"
#include "ui/sprites.h"

namespace zz {

// Runs the dialog over the screen, keeping what it covers in saveUnder, and puts the screen back
// before it returns. Returns the chosen picture's name, which the caller starts; "" after
// "Cancel", and after "Ok" with nothing chosen (then the "You didn't select" alert has been
// shown). pictureNames holds the names found at start-up, at most 100.
std::string ChoosePicture(Machine& m, const SoundState& sound, RandomSequence& random,
                          const SpriteBank& sprites, const std::vector<std::string>& pictureNames,
                          std::vector<uint8_t>& saveUnder);

// The two arrows of the dialog's scroll buttons, white and filled, the path starting at (x, y).
void DrawUpArrow(Machine& m, int x, int y);
void DrawDownArrow(Machine& m, int x, int y);

}  // namespace zz

#endif  // ZZ_UI_PICTURE_DIALOG_H
