// A length of keying kept exactly: clock ticks in units of 2^-60. Every
// length the program asks for (a double of at least 2^-8 ticks, which covers
// every tone it keys) adds without rounding, and a position in samples is
// worked out from the exact total each time, with 18.2 ticks a second taken
// as the ratio 91 / 5. So a keyed instant stands where the lengths before it
// put it, to a billionth of a sample, however long the program keys: no sum
// of rounded pieces, no drift.
#pragma once

#include <cstdint>

namespace tonelark {

class ExactTicks {
 public:
  constexpr ExactTicks() = default;

  // `ticks` >= 0; a length finer than 2^-60 ticks is dropped.
  static ExactTicks FromTicks(double ticks);

  ExactTicks& operator+=(const ExactTicks& other) {
    units_ += other.units_;
    return *this;
  }
  friend ExactTicks operator+(ExactTicks a, const ExactTicks& b) { return a += b; }
  friend bool operator==(const ExactTicks& a, const ExactTicks& b) { return a.units_ == b.units_; }

  // The length in samples at `rate_hz`, from the exact total: the whole
  // samples exactly, the fraction to a double's precision.
  double Samples(int rate_hz) const;
  // The length in ticks and in seconds, to a double's precision.
  double Ticks() const;
  double Seconds() const;

 private:
  __extension__ using Units = __int128;
  explicit constexpr ExactTicks(Units units) : units_(units) {}
  Units units_ = 0;
};

}  // namespace tonelark
