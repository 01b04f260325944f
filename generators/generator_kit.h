// Small pieces that the three generators share: their random draw and the
// file number of the recording.
#pragma once

#include <cmath>

#include "shell/random.h"

namespace tonelark {

// The generators record on this file number.
inline constexpr int kRecordingFile = 1;

// The whole part of r * n for the next r in [0, 1): 0 to n - 1. Worked out in
// double, where the product is exact, so that an r just below 1 can never
// round up to n.
inline int DrawBelow(Random& random, int n) {
  return static_cast<int>(std::floor(static_cast<double>(random.Next()) * n));
}

}  // namespace tonelark
