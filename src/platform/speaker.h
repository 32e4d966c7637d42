// The PC speaker: a queue of square-wave tones played back to back in the background.
#ifndef ZZ_PLATFORM_SPEAKER_H
#define ZZ_PLATFORM_SPEAKER_H

#include <string>

namespace zz {

struct Machine;

// Queues a square wave of frequency_hz lasting duration_ticks clock ticks (1 tick =
// 65536 / 1193180 s) after the tones already queued. Returns at once unless the 32-tone queue is
// full, in which case it waits until the oldest tone has finished. A frequency of 0 is a rest.
void QueueTone(Machine& m, int frequency_hz, double duration_ticks);

// Plays a tune written in the speaker's note language ("L16BAB") and returns when it has
// been played.
void PlaySpeakerTune(Machine& m, const std::string& notes);

}  // namespace zz

#endif  // ZZ_PLATFORM_SPEAKER_H
