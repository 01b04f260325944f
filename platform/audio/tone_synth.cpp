#include "platform/audio/tone_synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tonelark {

namespace {

// The rising half of a raised cosine over `edge` samples, taken at the middle
// of sample `index`: it never reaches 0 or 1 inside the edge, so a falling
// edge mirrors a rising one exactly and the sound is symmetric in time.
float EdgeGain(std::int64_t index, std::int64_t edge) {
  const double s = std::sin(0.5 * std::numbers::pi * (static_cast<double>(index) + 0.5) /
                            static_cast<double>(edge));
  return static_cast<float>(s * s);
}

}  // namespace

ToneSynth::ToneSynth(int rate_hz)
    : rate_hz_(rate_hz), max_edge_samples_(std::max<std::int64_t>(1, std::llround(kEdgeSeconds * rate_hz))) {}

std::int64_t ToneSynth::EdgeSamples(std::int64_t length_samples) const {
  return std::min(max_edge_samples_, (length_samples + 1) / 2);
}

bool ToneSynth::Add(const ToneSegment& segment) {
  if (segment.hz <= 0 || 2 * static_cast<std::int64_t>(segment.hz) >= rate_hz_) {
    return true;
  }
  ToneSegment clipped = segment;
  clipped.start_sample = std::max(clipped.start_sample, position_);
  if (count_ > 0) {
    clipped.start_sample = std::max(clipped.start_sample, At(count_ - 1).segment.end_sample);
  }
  if (clipped.end_sample <= clipped.start_sample) {
    return true;
  }
  if (count_ == kMaxSegments) {
    return false;
  }
  At(count_) = Held{clipped};
  ++count_;
  return true;
}

void ToneSynth::Cut(std::int64_t cut_sample) {
  const std::int64_t cut = std::max(cut_sample, position_);
  // Anything that starts at or after the cut has not begun: a begun segment
  // started before position_.
  while (count_ > 0 && At(count_ - 1).segment.start_sample >= cut) {
    --count_;
  }
  if (count_ == 0) {
    // A finished segment that joined into a dropped one has already ended at
    // full level; nothing is left to fade.
    joined_at_ = -1;
    return;
  }
  Held& last = At(count_ - 1);
  if (last.segment.end_sample > cut) {
    if (last.begun) {
      ForceFall(last, cut);
    } else {
      last.segment.end_sample = cut;
    }
  } else if (last.fall == Fall::kJoins) {
    // Its successor was just dropped, so it must fade after all.
    ForceFall(last, last.segment.end_sample);
  }
}

void ToneSynth::Render(float* out, std::size_t count) {
  std::size_t done = 0;
  while (done < count) {
    const std::size_t left = count - done;
    if (count_ == 0) {
      std::fill(out + done, out + count, 0.0f);
      position_ += static_cast<std::int64_t>(left);
      return;
    }
    Held& front = At(0);
    if (front.segment.end_sample <= position_) {
      joined_at_ = front.fall == Fall::kJoins ? front.segment.end_sample : -1;
      first_ = (first_ + 1) % kMaxSegments;
      --count_;
      continue;
    }
    if (front.segment.start_sample > position_) {
      const std::size_t gap = static_cast<std::size_t>(
          std::min<std::int64_t>(static_cast<std::int64_t>(left), front.segment.start_sample - position_));
      std::fill(out + done, out + done + gap, 0.0f);
      done += gap;
      position_ += static_cast<std::int64_t>(gap);
      continue;
    }
    if (!front.begun) {
      Begin(front);
    }
    if (front.fall == Fall::kUndecided && position_ >= front.fall_start) {
      DecideFall(front);
    }
    std::int64_t limit = front.segment.end_sample - position_;
    if (front.fall == Fall::kUndecided) {
      // Stop at the edge's first sample so that the decision is taken there,
      // whatever the chunk sizes.
      limit = std::min(limit, front.fall_start - position_);
    }
    const std::size_t span = static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(left), limit));
    RenderSpan(front, out + done, span);
    done += span;
    position_ += static_cast<std::int64_t>(span);
  }
}

void ToneSynth::Begin(Held& held) {
  held.begun = true;
  const std::int64_t length = held.segment.end_sample - held.segment.start_sample;
  held.rises = joined_at_ != held.segment.start_sample;
  if (held.rises) {
    phase_ = 0;
    held.rise_samples = EdgeSamples(length);
  }
  held.fall_samples = EdgeSamples(length);
  held.fall_start = held.segment.end_sample - held.fall_samples;
  joined_at_ = -1;
}

void ToneSynth::DecideFall(Held& held) {
  const bool joins = count_ > 1 && At(1).segment.start_sample == held.segment.end_sample;
  held.fall = joins ? Fall::kJoins : Fall::kFalls;
}

void ToneSynth::ForceFall(Held& held, std::int64_t end_sample) {
  held.segment.end_sample = end_sample;
  held.fall = Fall::kFalls;
  held.fall_samples = EdgeSamples(end_sample - held.segment.start_sample);
  held.fall_start = end_sample - held.fall_samples;
  if (held.fall_start < position_) {
    // Part of the edge is already rendered at full level: fade over what is left.
    held.fall_start = position_;
    held.fall_samples = end_sample - position_;
  }
}

void ToneSynth::RenderSpan(Held& held, float* out, std::size_t count) {
  const std::int64_t start = held.segment.start_sample;
  const std::int64_t end = held.segment.end_sample;
  const std::int64_t hz = held.segment.hz;
  const std::int64_t rate = rate_hz_;
  const bool falls = held.fall == Fall::kFalls;
  for (std::size_t i = 0; i < count; ++i) {
    const std::int64_t sample = position_ + static_cast<std::int64_t>(i);
    float gain = kAmplitude;
    if (held.rises && sample - start < held.rise_samples) {
      gain *= EdgeGain(sample - start, held.rise_samples);
    }
    if (falls && sample >= held.fall_start) {
      gain *= EdgeGain(end - 1 - sample, held.fall_samples);
    }
    out[i] = 2 * phase_ < rate ? gain : -gain;
    phase_ += hz;
    if (phase_ >= rate) {
      phase_ -= rate;
    }
  }
}

}  // namespace tonelark
