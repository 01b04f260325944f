// The two draws every practice drill makes: a whole number below n, and an
// index by weight.
#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

#include "shell/random.h"

namespace tonelark {

// The whole part of r * n for the next r in [0, 1): 0 to n - 1. Worked out in
// double, where the product is exact, so that an r just below 1 can never
// round up to n.
inline int DrawBelow(Random& random, int n) {
  return static_cast<int>(std::floor(static_cast<double>(random.Next()) * n));
}

// The index that `u` in [0, 1) falls on when the weights are laid end to end.
// REQUIRES: at least one weight, all positive.
std::size_t DrawIndex(const std::vector<double>& weights, double u);

}  // namespace tonelark
