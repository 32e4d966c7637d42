// The game's sound layer: setting up the card and the music at start-up, the background tune,
// and the sound of every event (a bank sound, a WAV effect or speaker tones).
#ifndef ZZ_SOUND_SOUND_H
#define ZZ_SOUND_SOUND_H

#include <string>
#include <vector>

#include "platform/machine.h"
#include "platform/random.h"
#include "sound/sound_state.h"

namespace zz {

// The most tune names the game keeps; further ".CMF" files are not played.
constexpr int kMaxTunes = 50;

enum class EffectGroup { kAlert, kPictureDialog, kCelebration, kTitle, kGoodbye };

// The WAV effects of a group, named without extension.
const std::vector<std::string>& EffectNames(EffectGroup group);
// One member of the group at random, each equally likely.
std::string ChooseEffect(RandomSequence& random, EffectGroup group);

// Once at start-up, on the text screen: finds the card and its settings, loads the bank sounds,
// lists the tunes and finds the music driver.
void InitSound(Machine& m, SoundState& s);

// Keeps a tune going: when none plays, starts a random one from the list.
void UpdateMusic(Machine& m, SoundState& s, RandomSequence& random);
// Key M: stops the tune, so the next UpdateMusic picks another.
void NextTune(Machine& m, const SoundState& s);
// Discards the music buffer, makes it afresh and plays the tune from it.
void StartTune(Machine& m, SoundState& s, const std::string& name);

// Plays bank sound n (1 click, 2 miss, 3 hint) in the background; an empty one is silent.
void PlayBank(Machine& m, const SoundState& s, int n);

// The click of every button and of a correct join.
void PlayClick(Machine& m, const SoundState& s);
// A click that misses the due dot.
void PlayMiss(Machine& m, const SoundState& s);
// The hint's sound, started before the due dot flashes.
void PlayHint(Machine& m, const SoundState& s);

// Plays a random member of the group and returns when it has finished; with `pause` the music
// is paused around it. Only for games with the card in use.
void PlayEffect(Machine& m, const SoundState& s, RandomSequence& random, EffectGroup group,
                bool pause);

}  // namespace zz

#endif  // ZZ_SOUND_SOUND_H
