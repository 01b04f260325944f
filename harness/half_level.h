// Where rendered tones are heard: the points at which their level crosses
// one half going up and going down, read back from the synthesiser's own
// samples, for tests and benchmarks that check timing as a listener hears
// it, to a small fraction of a sample.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/audio/tone_synth.h"

namespace tonelark {

// One sound as heard, in samples (fractions between them).
struct HeardSpan {
  double rise = 0;
  double fall = 0;        // 0 while the sound goes on
  bool flat_top = false;  // full level somewhere between
};

// Reads the level of a sound out of its samples: each sample over the
// full-level wave at the same phase. A sound's wave starts at phase 0 on the
// sample before its first non-zero one and runs on by the pitch of each
// sample, so the phase of every later sample is known; samples near the
// wave's zero crossings tell nothing and are skipped. Notes as faults a
// sound that starts with a jump instead of from silence, and a level below
// 0 or above full (a wrong wave or phase).
class HalfLevelReader {
 public:
  // `hz_at` gives the pitch sounding at a sample.
  HalfLevelReader(int rate_hz, std::function<int(std::int64_t)> hz_at);

  // The next `count` samples, from sample `first` on; chunks come in order.
  void Feed(std::int64_t first, const float* samples, std::size_t count);

  const std::vector<HeardSpan>& spans() const { return spans_; }
  // The first few faults, each with its sample; empty when none.
  const std::vector<std::string>& faults() const { return faults_; }

 private:
  void Fault(const char* what, std::int64_t sample, double level);

  int rate_hz_;
  std::function<int(std::int64_t)> hz_at_;
  BandLimitedSquare wave_;
  std::int64_t zeros_ = 1000;  // zero samples in a row before this one
  std::int64_t phase_ = 0;     // of the next sample, in 1/rate_hz_ of a cycle
  bool read_one_ = false;      // a level has been read in this sound
  double previous_ = 0;        // the last level read, and where
  std::int64_t previous_at_ = 0;
  std::vector<HeardSpan> spans_;
  std::vector<std::string> faults_;
};

// The heard spans of a whole rendering of one pitch, and its faults.
struct HeardSound {
  std::vector<HeardSpan> spans;
  std::vector<std::string> faults;
};
HeardSound HalfLevelPoints(const std::vector<float>& samples, int rate_hz, int hz);

}  // namespace tonelark
