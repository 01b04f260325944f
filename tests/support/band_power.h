// The power of a sound within a band of frequencies, from its spectrum: for
// tests that measure noise, fading and other stations the way a receiver's
// passband would.
#pragma once

#include <vector>

namespace tonelark {

// The mean power of `samples` (at `rate_hz`) that lies between `low_hz` and
// `high_hz`: the sum of the band's share of the spectrum, so that the whole
// band from 0 to half the rate gives the mean square.
double BandPower(const std::vector<double>& samples, double rate_hz, double low_hz, double high_hz);

// The frequency with the most power between `low_hz` and `high_hz`.
double StrongestHz(const std::vector<double>& samples, double rate_hz, double low_hz, double high_hz);

}  // namespace tonelark
