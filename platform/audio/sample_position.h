// Where the sound is: how many samples have been rendered so far. The
// scheduler keeps its timing against this rather than against the Clock, so
// the program follows the sound card's own clock and never drifts from it.
#pragma once

#include <cstdint>

#include "platform/pc.h"

namespace tonelark {

class SamplePositionSource {
 public:
  virtual ~SamplePositionSource() = default;

  // Samples rendered so far; never goes back. Does not block; any thread.
  virtual std::int64_t RenderedSamples() const = 0;

  // Samples per second. Fixed for the source's life.
  virtual int rate_hz() const = 0;

  // True while the position stands still on purpose: a device written on
  // demand has rendered everything it was given and waits for more. Any thread.
  virtual bool AwaitingSound() const { return false; }
};

// The position of a sound that is not played: the Clock's time since
// construction at a nominal rate, so a silent speaker keeps exactly the
// timing of a real one.
class ClockPositionSource : public SamplePositionSource {
 public:
  static constexpr int kNominalRateHz = 48000;

  // `clock` must outlive the source.
  explicit ClockPositionSource(const Clock& clock, int rate_hz = kNominalRateHz);

  std::int64_t RenderedSamples() const override;
  int rate_hz() const override { return rate_hz_; }

 private:
  const Clock& clock_;
  int rate_hz_;
  double start_seconds_;
};

}  // namespace tonelark
