/*
 * Turns g.random into fractions, and these into choices counted from 1.
 */
#include <cmath>

#include "app/game.h"

namespace zz {

double Rnd(Game& g) {
  return std::generate_canonical<double, 53>(g.random);
}

int RandomChoice(Game& g, int n) {
  return 1 + static_cast<int>(std::floor(Rnd(g) * n));
}

}  // namespace zz
