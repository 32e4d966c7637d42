// The sound card's settings a host offers when the player has set none of their own: the usual
// port, interrupt and DMA channel of the card the game was made for.
#ifndef ZZ_PLATFORM_HOST_BLASTER_H
#define ZZ_PLATFORM_HOST_BLASTER_H

namespace zz {

inline constexpr char kUsualBlaster[] = "A220 I7 D1";

}  // namespace zz

#endif  // ZZ_PLATFORM_HOST_BLASTER_H
