// The game's sound layer: setting up the card and the music at start-up, the background tune,
// and the sound of every event (a bank sound, a WAV effect or speaker tones).
#ifndef ZZ_SOUND_SOUND_H
#define ZZ_SOUND_SOUND_H

#include <string>
#include <vector>

namespace zz {

struct Game;

// The most tune names the game keeps; further ".CMF" files are not played.
constexpr int kMaxTunes = 50;

enum class EffectGroup { kAlert, kPictureDialog, kCelebration, kTitle, kGoodbye };

// The WAV effects of a group, named without extension.
const std::vector<std::string>& EffectNames(EffectGroup group);
// One member of the group at random, each equally likely.
std::string ChooseEffect(Game& g, EffectGroup group);

// Once at start-up, on the text screen: finds the card and its settings, loads the bank sounds,
// lists the tunes and finds the music driver.
void InitSound(Game& g);

// Keeps a tune going: when none plays, starts a random one from the list.
void UpdateMusic(Game& g);
// Key M: stops the tune, so the next UpdateMusic picks another.
void NextTune(Game& g);
// Discards the music buffer, makes it afresh and plays the tune from it.
void StartTune(Game& g, const std::string& name);

// Plays bank sound n (1 click, 2 miss, 3 hint) in the background; an empty one is silent.
void PlayBank(Game& g, int n);

// The click of every button and of a correct join.
void PlayClick(Game& g);
// A click that misses the due dot.
void PlayMiss(Game& g);
// The hint's sound, started before the due dot flashes.
void PlayHint(Game& g);

// Plays a random member of the group and returns when it has finished; with `pause` the music
// is paused around it. Only for games with the card in use.
void PlayEffect(Game& g, EffectGroup group, bool pause);

}  // namespace zz

#endif  // ZZ_SOUND_SOUND_H
