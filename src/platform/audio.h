// The machine's sound hardware: PC speaker, sound card output and FM chip, mixed into one
// stream for the host's audio device.
#ifndef ZZ_PLATFORM_AUDIO_H
#define ZZ_PLATFORM_AUDIO_H

namespace zz {

// Filled in by the sound hardware layer.
struct Audio {};

}  // namespace zz

#endif  // ZZ_PLATFORM_AUDIO_H
