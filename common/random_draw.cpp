#include "common/random_draw.h"

#include <cassert>

namespace tonelark {

std::size_t DrawIndex(const std::vector<double>& weights, double u) {
  assert(!weights.empty());
  double total = 0;
  for (double w : weights) {
    total += w;
  }
  double point = u * total;
  for (std::size_t i = 0; i < weights.size(); ++i) {
    if (point < weights[i]) {
      return i;
    }
    point -= weights[i];
  }
  return weights.size() - 1;  // u so near 1 that rounding ran past the end
}

}  // namespace tonelark
