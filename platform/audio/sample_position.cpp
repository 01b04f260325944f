/*
 * Derives a sample count from the Clock time elapsed since construction.
 */
#include "platform/audio/sample_position.h"

#include <cmath>

namespace tonelark {

ClockPositionSource::ClockPositionSource(const Clock& clock, int rate_hz)
    : clock_(clock), rate_hz_(rate_hz), start_seconds_(clock.Now()) {}

std::int64_t ClockPositionSource::RenderedSamples() const {
  // Rounds down, so a sample counts only once its whole period has passed.
  return static_cast<std::int64_t>(std::floor((clock_.Now() - start_seconds_) * rate_hz_));
}

}  // namespace tonelark
