// The alert box: the one message box of the game, a grey panel in the middle of the screen with
// the alert icon, up to two lines of text and one button, and a sound.
#ifndef ZZ_UI_ALERT_H
#define ZZ_UI_ALERT_H

#include <string>

#include "platform/machine.h"
#include "platform/random.h"
#include "sound/sound_state.h"
#include "ui/sprites.h"

namespace zz {

// Shows the box and returns when the player has clicked its button or pressed Enter, with the
// screen exactly as it was. icon != 0 shows the alert icon; an empty line2 leaves its row as the
// panel drew it. With the card, the music is paused from the moment the box opens until it
// closes. The pointer shows while the box waits, also when the caller had hidden it.
void ShowAlert(Machine& m, const SoundState& sound, RandomSequence& random,
               const SpriteBank& sprites, int icon, const std::string& line1,
               const std::string& line2, const std::string& caption);
// The same with one text for both lines, parted at its line break.
void ShowAlert(Machine& m, const SoundState& sound, RandomSequence& random,
               const SpriteBank& sprites, int icon, const std::string& text,
               const std::string& caption);

// Words of any length as an alert's text: at most two lines of kAlertLineColumns characters,
// broken between words where it can, the second line cut short with "..." when they do not
// fit.
constexpr int kAlertLineColumns = 20;
std::string AlertTextOf(const std::string& words);

// The first column of a text of n characters centred on the box: 41 - n / 2, a half going to
// the even neighbour.
int AlertTextColumn(int n);

}  // namespace zz

#endif  // ZZ_UI_ALERT_H
