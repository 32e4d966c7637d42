// The machine the game runs on: its host and the state of the devices that the platform layer
// stands in for (screen, mouse driver, sound hardware). Created once by the program's entry and
// passed by reference to every service.
#ifndef ZZ_PLATFORM_MACHINE_H
#define ZZ_PLATFORM_MACHINE_H

#include "platform/audio.h"
#include "platform/host_interface.h"
#include "platform/mouse.h"
#include "platform/screen.h"

namespace zz {

struct Machine {
  explicit Machine(Host& h) : host(h) {}
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  Host& host;
  Screen screen;
  MouseDriver mouse;
  DelayClock delay;
  Audio audio;
  PrinterPort printer;
};

}  // namespace zz

#endif  // ZZ_PLATFORM_MACHINE_H
