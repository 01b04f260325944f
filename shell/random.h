// The PC's random numbers: uniform in [0, 1), single precision, seeded by a
// given number. The same seed always gives the same sequence.
#pragma once

#include <random>

namespace tonelark {

class Random {
 public:
  Random() { Randomize(0); }
  void Randomize(double seed);
  float Next();

 private:
  std::mt19937 engine_;
};

}  // namespace tonelark
