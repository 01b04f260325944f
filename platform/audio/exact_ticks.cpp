/*
 * Turns tick lengths into an integer count of 2^-60 ticks, then derives samples, ticks or seconds
 * from that count on demand, so a reading's rounding never enters the total.
 */
#include "platform/audio/exact_ticks.h"

#include <cmath>

namespace tonelark {

namespace {

constexpr int kFractionBits = 60;
// 18.2 ticks a second = 91 / 5: samples = ticks * rate * 5 / 91.
constexpr int kTicksPerSecondNumerator = 91;
constexpr int kTicksPerSecondDenominator = 5;

}  // namespace

ExactTicks ExactTicks::FromTicks(double ticks) {
  // Negated so that NaN, like zero and negatives, gives the empty length.
  if (!(ticks > 0)) {
    return ExactTicks();
  }
  // Scaling by a power of two is exact; what lies below 2^-60 is dropped.
  return ExactTicks(static_cast<Units>(std::ldexp(ticks, kFractionBits)));
}

double ExactTicks::Samples(int rate_hz) const {
  // Multiplying before dividing delays rounding to the return: one tick at 48000 Hz is 240000 /
  // 91, so 2637 whole samples and 33/91.
  const Units numerator = units_ * (static_cast<Units>(rate_hz) * kTicksPerSecondDenominator);
  const Units denominator = static_cast<Units>(kTicksPerSecondNumerator) << kFractionBits;
  const Units whole = numerator / denominator;
  const Units rest = numerator % denominator;
  return static_cast<double>(whole) + static_cast<double>(rest) / static_cast<double>(denominator);
}

double ExactTicks::Ticks() const {
  const Units whole = units_ >> kFractionBits;
  const Units rest = units_ - (whole << kFractionBits);
  return static_cast<double>(whole) + std::ldexp(static_cast<double>(rest), -kFractionBits);
}

// For example, 91 ticks give 5 seconds.
double ExactTicks::Seconds() const { return Ticks() * kTicksPerSecondDenominator / kTicksPerSecondNumerator; }

}  // namespace tonelark
