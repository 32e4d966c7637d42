// The celebration when the last dot is joined: a random WAV effect with the card, or one of
// seven jingles on the speaker.
#ifndef ZZ_PLAY_CELEBRATION_H
#define ZZ_PLAY_CELEBRATION_H

namespace zz {

struct Game;

// With the card, returns when the effect has played; on the speaker, as soon as the last tone
// of the jingle is queued.
void PlayCelebration(Game& g);
// Queues speaker jingle r (1 to 7).
void QueueJingle(Game& g, int r);

}  // namespace zz

#endif  // ZZ_PLAY_CELEBRATION_H
