// The game's one random sequence (RND), seeded once from the time of day at start-up.
#ifndef ZZ_PLATFORM_RANDOM_H
#define ZZ_PLATFORM_RANDOM_H

#include <random>

namespace zz {

struct RandomSequence {
  std::mt19937 engine;
};

// RND: the next value of the sequence, uniform in [0, 1).
double Rnd(RandomSequence& r);
// One of n alternatives, 1 + INT(RND x n).
int RandomChoice(RandomSequence& r, int n);

}  // namespace zz

#endif  // ZZ_PLATFORM_RANDOM_H
