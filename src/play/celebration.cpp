/*
 * Rewards a finished picture by one of two routes, chosen by whether there is a sound card.
 * Without one, a random number from 1 to 7 selects a jingle, whose tones are queued and play on in
 * the background. With one, a random effect is played through while any running music is held.
 */
#include "play/celebration.h"

#include <cmath>
#include <string>

#include "app/game.h"
#include "platform/mouse.h"
#include "platform/random.h"
#include "platform/speaker.h"
#include "sound/music.h"
#include "sound/sound.h"
#include "sound/toolbox.h"

namespace zz {

namespace {

// Tones from `from_hz` to `to_hz` in steps of `step_hz` (negative for a falling run), stopping
// at the last one that does not pass `to_hz`.
void QueueRun(Machine& m, int from_hz, int to_hz, int step_hz, double ticks) {
  // The sign of step_hz picks the end test, so it must not be 0; 500 to 5500 by 500 gives 11
  // tones.
  for (int f = from_hz; step_hz > 0 ? f <= to_hz : f >= to_hz; f += step_hz) {
    QueueTone(m, f, ticks);
  }
}

}  // namespace

void QueueJingle(Game& g, int r) {
  Machine& m = g.m;
  switch (r) {
    case 1:
      // Three runs of 11 make 33 tones, one more than the queue holds, so this can wait for a tone
      // to finish.
      for (int i = 0; i < 3; ++i) QueueRun(m, 500, 5500, 500, 0.2);
      break;
    case 2:
      for (int i = 0; i < 3; ++i) QueueRun(m, 5500, 500, -500, 0.2);
      break;
    case 3:
      QueueTone(m, 50, 4);
      QueueRun(m, 1000, 3000, 1000, 1);
      break;
    case 4:
      QueueTone(m, 50, 4);
      QueueRun(m, 3000, 1000, -1000, 1);
      break;
    case 5:
      for (int f = 100; f <= 1000; f += 50) {
        QueueTone(m, f, 0.2);
        QueueTone(m, 500, 0.1);
      }
      break;
    case 6:
      for (int f = 100; f <= 1500; f += 200) {
        // Each step draws its own wobble, the frequency's before the length's.
        const int wobble_hz = static_cast<int>(std::floor(500.0 * Rnd(g.random)));
        const double ticks = 0.1 + Rnd(g.random);
        QueueTone(m, f + wobble_hz, ticks);
        QueueTone(m, f, 0.3);
      }
      QueueRun(m, 1100, 100, -200, 0.5);
      break;
    case 7:
      QueueRun(m, 100, 2950, 150, 0.05);
      QueueRun(m, 100, 2850, 250, 0.05);
      QueueRun(m, 2100, 600, -250, 0.05);
      QueueRun(m, 100, 2950, 150, 0.05);
      break;
    default:
      break;
  }
}

void PlayCelebration(Game& g) {
  if (g.sound.soundCard == 0) {
    QueueJingle(g, RandomChoice(g.random, 7));
    return;
  }
  const std::string name = ChooseEffect(g.random, EffectGroup::kCelebration);
  // Read once, so that the pause and the resume stay paired.
  const bool music = g.sound.musicOn != 0;
  if (music) PauseMusic(g.m);
  {
    PointerHidden hidden(g.m);
    PlayWaveFile(g.m, name);
  }
  if (music) ResumeMusic(g.m);
}

}  // namespace zz
