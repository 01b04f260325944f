// Where rendered tones are heard: the points at which their level crosses
// one half going up and going down, read back from the synthesiser's own
// samples, for tests that check timing as a listener hears it.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/audio/tone_synth.h"

namespace tonelark {

// One sound as heard, in samples (fractions between them).
struct HeardSpan {
  double rise = 0;
  double fall = 0;
  bool flat_top = false;  // full level somewhere between
};

// Reads the level of a sound out of its samples: each sample over the
// full-level wave at the same phase. A sound's wave starts at phase 0 on the
// sample before its first non-zero one and runs on by the pitch of each
// sample, so the phase of every later sample is known; samples near the
// wave's zero crossings tell nothing and are skipped. Also checks, with
// GoogleTest, that a sound starts from silence without a jump and never goes
// above full level.
class HalfLevelReader {
 public:
  // `hz_at` gives the pitch sounding at a sample.
  HalfLevelReader(int rate_hz, std::function<int(std::int64_t)> hz_at);

  // The next `count` samples, from sample `first` on; chunks come in order.
  void Feed(std::int64_t first, const float* samples, std::size_t count);

  const std::vector<HeardSpan>& spans() const { return spans_; }

 private:
  int rate_hz_;
  std::function<int(std::int64_t)> hz_at_;
  BandLimitedSquare wave_;
  std::int64_t zeros_ = 1000;  // zero samples in a row before this one
  std::int64_t phase_ = 0;     // of the next sample, in 1/rate_hz_ of a cycle
  bool read_one_ = false;      // a level has been read in this sound
  double previous_ = 0;        // the last level read, and where
  std::int64_t previous_at_ = 0;
  std::vector<HeardSpan> spans_;
};

// The heard spans of a whole rendering of one pitch.
std::vector<HeardSpan> HalfLevelPoints(const std::vector<float>& samples, int rate_hz, int hz);

}  // namespace tonelark
