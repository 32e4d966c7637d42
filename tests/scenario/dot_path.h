// The closed path of a picture's dots, joined in order and back to the first: what lies inside
// it and how far a point is from it.
#ifndef ZZ_TESTS_SCENARIO_DOT_PATH_H
#define ZZ_TESTS_SCENARIO_DOT_PATH_H

#include <algorithm>
#include <cmath>
#include <vector>

#include "play/picture_file.h"

namespace zz::testing {

inline bool InsidePath(const std::vector<Dot>& dots, int x, int y) {
  bool inside = false;
  for (size_t i = 0, j = dots.size() - 1; i < dots.size(); j = i++) {
    const Dot& a = dots[i];
    const Dot& b = dots[j];
    if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / double(b.y - a.y) + a.x) {
      inside = !inside;
    }
  }
  return inside;
}

inline double DistanceToPath(const std::vector<Dot>& dots, int x, int y) {
  double best = 1e9;
  for (size_t i = 0; i < dots.size(); ++i) {
    const Dot& a = dots[i];
    const Dot& b = dots[(i + 1) % dots.size()];
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    const double t = len2 > 0 ? std::clamp(((x - a.x) * dx + (y - a.y) * dy) / len2, 0.0, 1.0) : 0;
    best = std::min(best, std::hypot(x - (a.x + t * dx), y - (a.y + t * dy)));
  }
  return best;
}

}  // namespace zz::testing

#endif  // ZZ_TESTS_SCENARIO_DOT_PATH_H
