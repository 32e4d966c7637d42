// The time of day for the hosts that run on a real clock: the game seeds its random sequence
// from it.
#ifndef ZZ_PLATFORM_HOST_CLOCK_H
#define ZZ_PLATFORM_HOST_CLOCK_H

#include <chrono>
#include <ctime>

namespace zz {

// Seconds since local midnight, with their fraction.
inline double LocalSecondsSinceMidnight() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  const double fraction =
      std::chrono::duration<double>(now - std::chrono::system_clock::from_time_t(t)).count();
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + fraction;
}

}  // namespace zz

#endif  // ZZ_PLATFORM_HOST_CLOCK_H
