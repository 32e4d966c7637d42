// The sound toolbox's FM music operations, over the machine's FM chip and music driver
// (m.audio.fm). Without the driver every operation does nothing and MusicStatus gives 0.
#ifndef ZZ_SOUND_MUSIC_H
#define ZZ_SOUND_MUSIC_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zz {

struct Machine;

// The size of the buffer the game gives PlayMusicFile: 32767 words.
constexpr size_t kMusicBufferBytes = 65534;
// The software interrupt the driver answers on.
constexpr int kMusicDriverInterrupt = 0x80;

// The driver's interrupt number (80h to BFh) when the machine has an FM chip and the music can be
// heard, else 0. Makes the chip's music source when the mixer has none yet.
int DetectMusicDriver(Machine& m);

// Stops the music and silences all nine voices at once.
void StopMusic(Machine& m);

// Stops the music, reads the file (the whole file, up to buffer.size() bytes) into `buffer` and
// starts it when it begins with "CT" and its header gives a clock rate; returns at once while
// the music plays. An empty name, a file that cannot be opened, another signature or 0 clock
// ticks per second leave the music stopped.
void PlayMusicFile(Machine& m, const std::string& name, std::vector<uint8_t>& buffer);

// 0 when no music plays (also once a tune has ended by itself), non-zero while it plays.
int MusicStatus(Machine& m);

void PauseMusic(Machine& m);
void ResumeMusic(Machine& m);

// The driver's timer divisor for a clock rate in ticks per second: 1193180 / rate, integer
// division; 0 for a rate of 0. Our driver's clock has no 16-bit limit, so a slow tune (below 19
// ticks a second) keeps its own tempo.
int64_t MusicTimerDivisor(int ticks_per_second);

}  // namespace zz

#endif  // ZZ_SOUND_MUSIC_H
