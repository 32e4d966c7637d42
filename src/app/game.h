// The shared state of one run of the game, created by the start-up and reached by reference.
#ifndef ZZ_APP_GAME_H
#define ZZ_APP_GAME_H

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "app/version.h"
#include "platform/machine.h"
#include "platform/random.h"
#include "sound/sound_state.h"
#include "ui/sprites.h"

namespace zz {

constexpr int kMaxPictures = 100;
constexpr int kMaxDots = 100;  // the dot table: 99 dots and the end marker

// The table has room for 99 dots and the end marker after the last one.
constexpr int kMaxPictureDots = 99;

// One entry of the dot table: the dot's centre and the top left corner of its label.
struct Dot {
  int x = 0;
  int y = 0;
  int labelX = 0;
  int labelY = 0;
};

struct Game {
  explicit Game(Machine& machine) : m(machine) {}
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  Machine& m;

  std::string versionText = kVersionText;
  int adapterType = 0;
  int adapterMono = 0;
  int nextDot = 1;
  std::string currentPicture;
  int autoJoin = 0;
  std::string tempDir;
  int colouringMode = 0;
  int paintColour = 0;
  int dotsInPlay = 0;
  int paletteMarkerX = 0;
  int paletteMarkerY = 0;
  int useLetters = 0;
  std::vector<std::string> pictureNames;  // 1-based in the game's terms: entry 1 is [0]
  std::vector<uint8_t> saveUnder;         // 64000 bytes: the screen under a window
  std::array<int, 14> wipeUsed{};

  // Dot table, entries 1..100 stored from [1]; [0] is unused. The entry after the last dot
  // holds the end marker.
  std::array<Dot, kMaxDots + 2> dots{};

  SoundState sound;

  SpriteBank sprites;  // icons, digits and walking-figure frames, filled at start-up

  RandomSequence random;  // the one random sequence, seeded from the time of day
};

}  // namespace zz

#endif  // ZZ_APP_GAME_H
