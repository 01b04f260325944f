/*
 * Transforms zero-padded samples into squared bin magnitudes, then sums a band of them or finds
 * its peak. Both public functions recompute the spectrum and need the padded length too, since bin
 * k lies at k * rate_hz / padded.
 */
#include "tests/support/band_power.h"

#include <complex>
#include <numbers>
#include <utility>

namespace tonelark {

namespace {

// |X_k|^2 of the samples zero-padded to a power of two, k up to half of it.
std::vector<double> PowerSpectrum(const std::vector<double>& samples, std::size_t& padded) {
  padded = 1;
  while (padded < samples.size()) {
    padded *= 2;
  }
  std::vector<std::complex<double>> x(padded);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    x[i] = samples[i];
  }
  // Bit-reversed order, which the in-place passes below need. With padded 8, i = 1, 2, 3 gives j =
  // 4, 2, 6; the i < j test keeps a pair from being swapped back.
  for (std::size_t i = 1, j = 0; i < padded; ++i) {
    std::size_t bit = padded >> 1;
    for (; (j & bit) != 0; bit >>= 1) {
      j ^= bit;
    }
    j ^= bit;
    if (i < j) {
      std::swap(x[i], x[j]);
    }
  }
  for (std::size_t length = 2; length <= padded; length *= 2) {
    const std::complex<double> turn = std::polar(1.0, -2 * std::numbers::pi / static_cast<double>(length));
    for (std::size_t start = 0; start < padded; start += length) {
      std::complex<double> w = 1;
      for (std::size_t k = 0; k < length / 2; ++k, w *= turn) {
        const std::complex<double> a = x[start + k];
        const std::complex<double> b = w * x[start + k + length / 2];
        x[start + k] = a + b;
        x[start + k + length / 2] = a - b;
      }
    }
  }
  std::vector<double> power(padded / 2 + 1);
  for (std::size_t k = 0; k < power.size(); ++k) {
    power[k] = std::norm(x[k]);
  }
  return power;
}

}  // namespace

double BandPower(const std::vector<double>& samples, double rate_hz, double low_hz, double high_hz) {
  std::size_t padded = 0;
  const std::vector<double> power = PowerSpectrum(samples, padded);
  double sum = 0;
  for (std::size_t k = 0; k < power.size(); ++k) {
    const double hz = static_cast<double>(k) * rate_hz / static_cast<double>(padded);
    if (hz >= low_hz && hz <= high_hz) {
      // Bins 0 and half the rate have no mirror image.
      sum += (k == 0 || k == padded / 2 ? 1 : 2) * power[k];
    }
  }
  // The padded length undoes the transform's scaling; the real sample count keeps the padding from
  // lowering the mean. Three samples of 1 pad to 4, their bins sum to 12, and 12 / (3 * 4) = 1.
  return sum / (static_cast<double>(samples.size()) * static_cast<double>(padded));
}

double StrongestHz(const std::vector<double>& samples, double rate_hz, double low_hz, double high_hz) {
  std::size_t padded = 0;
  const std::vector<double> power = PowerSpectrum(samples, padded);
  double best_hz = low_hz;
  // Below any power, so even silence yields the lowest bin in the band; with no bin inside, low_hz
  // comes back.
  double best = -1;
  for (std::size_t k = 0; k < power.size(); ++k) {
    const double hz = static_cast<double>(k) * rate_hz / static_cast<double>(padded);
    if (hz >= low_hz && hz <= high_hz && power[k] > best) {
      best = power[k];
      best_hz = hz;
    }
  }
  return best_hz;
}

}  // namespace tonelark
