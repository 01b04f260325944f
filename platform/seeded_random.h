// Repeatable random numbers for the band conditions and the sender's fist:
// one small generator whose whole sequence follows from a seed and a stream
// number, the same on every machine and library (unlike the distributions
// of <random>), so the same seed always gives the same sound. Pure; does not
// allocate.
#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>

namespace tonelark {

class SeededRandom {
 public:
  // Streams of one seed are independent of one another, so turning one
  // condition on does not change what another draws.
  explicit SeededRandom(std::uint64_t seed, std::uint64_t stream = 0) {
    std::uint64_t mix = seed ^ (0x9E3779B97F4A7C15ULL * (stream + 1));
    for (std::uint64_t& word : state_) {
      word = SplitMix(mix);
    }
  }

  std::uint64_t NextBits() {
    // xoshiro256**.
    const std::uint64_t result = RotateLeft(state_[1] * 5, 7) * 9;
    const std::uint64_t t = state_[1] << 17;
    state_[2] ^= state_[0];
    state_[3] ^= state_[1];
    state_[1] ^= state_[2];
    state_[0] ^= state_[3];
    state_[2] ^= t;
    state_[3] = RotateLeft(state_[3], 45);
    return result;
  }

  // Uniform in [0, 1).
  double Uniform() { return static_cast<double>(NextBits() >> 11) * 0x1.0p-53; }

  // Uniform in [low, high).
  double Between(double low, double high) { return low + (high - low) * Uniform(); }

  // Nearly normal, mean 0 and variance 1, at the cost of one draw: the sum
  // of four 16-bit uniform draws. For noise that a filter then smooths,
  // which makes it normal in any case.
  double QuickNormal() {
    std::uint64_t bits = NextBits();
    double sum = 0;
    for (int part = 0; part < 4; ++part, bits >>= 16) {
      sum += static_cast<double>(bits & 0xFFFF);
    }
    // Each part is uniform on 0..65535: mean 32767.5, variance (65536^2 - 1) / 12.
    constexpr double kScale = 1.7320508075688772 / 65536.0;  // sqrt(3) / 65536, near enough
    return (sum - 4 * 32767.5) * kScale;
  }

  // Standard normal (Box-Muller; the second value of each pair is kept).
  double Normal() {
    if (has_spare_) {
      has_spare_ = false;
      return spare_;
    }
    const double radius = std::sqrt(-2 * std::log(1 - Uniform()));
    const double angle = 2 * std::numbers::pi * Uniform();
    spare_ = radius * std::sin(angle);
    has_spare_ = true;
    return radius * std::cos(angle);
  }

 private:
  static std::uint64_t SplitMix(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  static std::uint64_t RotateLeft(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

  std::uint64_t state_[4];
  double spare_ = 0;
  bool has_spare_ = false;
};

}  // namespace tonelark
