#include "harness/half_level.h"

#include <cmath>
#include <cstdio>
#include <utility>

namespace tonelark {

namespace {

// Zero samples in a row that part two sounds: more than the wave's own
// zeros, which come one at a time.
constexpr std::int64_t kSilenceSamples = 8;
// A sound's first level read: below this it grew from silence.
constexpr double kStartLevel = 0.01;
// Rounding of a float sample against full level.
constexpr double kLevelSlack = 1e-6;
constexpr std::size_t kFaultsKept = 10;

}  // namespace

HalfLevelReader::HalfLevelReader(int rate_hz, std::function<int(std::int64_t)> hz_at)
    : rate_hz_(rate_hz), hz_at_(std::move(hz_at)), wave_(rate_hz) {}

void HalfLevelReader::Fault(const char* what, std::int64_t sample, double level) {
  if (faults_.size() < kFaultsKept) {
    char text[96];
    std::snprintf(text, sizeof text, "%s at sample %lld (level %.6f)", what, static_cast<long long>(sample),
                  level);
    faults_.emplace_back(text);
  }
}

void HalfLevelReader::Feed(std::int64_t first, const float* samples, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    const std::int64_t n = first + static_cast<std::int64_t>(i);
    const int hz = hz_at_(n);
    if (samples[i] == 0.0f) {
      ++zeros_;
      if (zeros_ >= kSilenceSamples) {
        // Perhaps the sample before a sound's first non-zero one: phase 0.
        phase_ = hz % rate_hz_;
        read_one_ = false;
      } else {
        phase_ = (phase_ + hz) % rate_hz_;
      }
      continue;
    }
    zeros_ = 0;
    if (hz != wave_.hz()) {
      wave_.SetPitch(hz);
    }
    const double w = wave_.At(phase_);
    phase_ = (phase_ + hz) % rate_hz_;
    if (std::fabs(w) < 0.5) {
      continue;
    }
    const double level = samples[i] / (ToneSynth::kAmplitude * w);
    if (level <= 0 || level > 1 + kLevelSlack) {
      Fault("level out of range", n, level);
    }
    if (read_one_) {
      const double crossing = static_cast<double>(previous_at_) +
                              (0.5 - previous_) / (level - previous_) * static_cast<double>(n - previous_at_);
      if (previous_ < 0.5 && level >= 0.5) {
        spans_.push_back({crossing, 0, false});
      } else if (previous_ >= 0.5 && level < 0.5 && !spans_.empty()) {
        spans_.back().fall = crossing;
      }
    } else if (level >= kStartLevel) {
      Fault("a sound starts with a jump", n, level);
    }
    if (!spans_.empty() && spans_.back().fall == 0 && std::fabs(level - 1) < kLevelSlack) {
      spans_.back().flat_top = true;
    }
    read_one_ = true;
    previous_ = level;
    previous_at_ = n;
  }
}

HeardSound HalfLevelPoints(const std::vector<float>& samples, int rate_hz, int hz) {
  HalfLevelReader reader(rate_hz, [hz](std::int64_t) { return hz; });
  reader.Feed(0, samples.data(), samples.size());
  return {reader.spans(), reader.faults()};
}

}  // namespace tonelark
