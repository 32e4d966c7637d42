// What the headless host recorded, as the unit tests read it, and a screen that shows every
// pixel a drawing step leaves behind or fails to put back.
#ifndef ZZ_TESTS_UNIT_HOST_LOG_H
#define ZZ_TESTS_UNIT_HOST_LOG_H

#include <cstdint>
#include <string>
#include <vector>

#include "platform/host/headless/headless_host.h"
#include "platform/machine.h"
#include "platform/screen.h"

namespace zz::testing {

// The logged events from entry `from` on whose kind starts with `kind`, without their times, in
// order.
inline std::vector<std::string> LoggedEvents(const HeadlessHost& host, const std::string& kind,
                                             size_t from = 0) {
  std::vector<std::string> out;
  for (size_t i = from; i < host.log().size(); ++i) {
    const std::string& line = host.log()[i];
    const std::string event = line.substr(line.find(' ') + 1);
    if (event.rfind(kind, 0) == 0) out.push_back(event);
  }
  return out;
}

// The times, in ms, of the logged events whose kind starts with `kind`.
inline std::vector<int64_t> LoggedTimes(const HeadlessHost& host, const std::string& kind) {
  std::vector<int64_t> out;
  for (const std::string& line : host.log()) {
    const size_t space = line.find(' ');
    if (line.compare(space + 1, kind.size(), kind) == 0) {
      out.push_back(std::stoll(line.substr(0, space)));
    }
  }
  return out;
}

// Fills the screen so that every pixel differs from its neighbours, in every colour.
inline void PaintBusyScreen(Machine& m) {
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x) PutPixel(m, x, y, (x * 7 + y * 3 + x * y) % 16);
}

}  // namespace zz::testing

#endif  // ZZ_TESTS_UNIT_HOST_LOG_H
