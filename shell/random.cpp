#include "shell/random.h"

#include <cstdint>
#include <cstring>

namespace tonelark {

void Random::Randomize(double seed) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &seed, sizeof bits);
  std::seed_seq sequence{static_cast<std::uint32_t>(bits), static_cast<std::uint32_t>(bits >> 32)};
  engine_.seed(sequence);
}

float Random::Next() {
  // 24 random bits: every float in [0, 1) that a step of 2^-24 reaches.
  return static_cast<float>(engine_() >> 8) * (1.0f / 16777216.0f);
}

}  // namespace tonelark
