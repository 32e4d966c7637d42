/*
 * Each draw advances the caller's engine, so call order decides later results.
 */
#include "platform/random.h"

#include <cmath>

namespace zz {

double Rnd(RandomSequence& r) {
  return std::generate_canonical<double, 53>(r.engine);
}

int RandomChoice(RandomSequence& r, int n) {
  // With n = 6, a draw of 0.5 gives 4.
  return 1 + static_cast<int>(std::floor(Rnd(r) * n));
}

}  // namespace zz
