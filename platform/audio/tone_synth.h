// Turns a list of square-tone segments into float samples. Pure: no device,
// no threads, no allocation after construction, so the audio callback can
// run it and tests can check it sample by sample.
//
// The sound: a square wave of `amplitude`, with raised-cosine edges of about
// 4 ms inside a segment's own samples wherever sound starts after silence or
// stops before silence or at a cut. Two segments that touch (the second
// starts on the first one's end sample) join with no edge at all, and the
// square wave's phase carries on across the change of frequency.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace tonelark {

// One tone, in samples of the synthesiser's rate: [start_sample, end_sample).
struct ToneSegment {
  std::int64_t start_sample = 0;
  std::int64_t end_sample = 0;
  int hz = 0;
  bool operator==(const ToneSegment&) const = default;
};

class ToneSynth {
 public:
  static constexpr std::size_t kMaxSegments = 256;
  static constexpr float kAmplitude = 0.25f;
  static constexpr double kEdgeSeconds = 0.004;

  // REQUIRES: rate_hz > 0.
  explicit ToneSynth(int rate_hz);

  // Appends a segment. Does not block or allocate. Segments must come in
  // order: one that starts before the last one's end is moved up to that end,
  // and one that starts before position() is clipped to it. An empty
  // segment, or one at or above half the rate (it cannot be rendered, only
  // aliased), adds nothing. False only when kMaxSegments are held: nothing is
  // added then.
  bool Add(const ToneSegment& segment);

  // Sound stops at `cut_sample`: segments that start there or later are
  // dropped, the one across it ends there with a falling edge. A cut that
  // comes after the falling edge should have begun gets a shorter edge from
  // position(); one in the past stops the sound at position().
  void Cut(std::int64_t cut_sample);

  // Writes the next `count` samples, from position() on, and moves past them.
  // Rendering in chunks of any sizes gives the same samples as one render,
  // provided the segments were added before the samples they affect.
  void Render(float* out, std::size_t count);

  // The next sample Render will write.
  std::int64_t position() const { return position_; }

  // No segment is waiting or sounding.
  bool Idle() const { return count_ == 0; }

  // Room for one more Add.
  bool HasRoom() const { return count_ < kMaxSegments; }

  int rate_hz() const { return rate_hz_; }

  // The edge length for a segment of `length_samples`: about 4 ms, but no
  // more than half the segment (rounded up).
  std::int64_t EdgeSamples(std::int64_t length_samples) const;

 private:
  // Whether the segment's end falls to silence: decided when rendering
  // reaches the first sample of its would-be falling edge, from whether a
  // touching successor is held by then.
  enum class Fall : std::uint8_t { kUndecided, kFalls, kJoins };

  struct Held {
    ToneSegment segment;
    bool begun = false;
    bool rises = false;
    std::int64_t rise_samples = 0;
    Fall fall = Fall::kUndecided;
    std::int64_t fall_start = 0;  // first sample of the falling edge
    std::int64_t fall_samples = 0;
  };

  Held& At(std::size_t index) { return held_[(first_ + index) % kMaxSegments]; }
  const Held& At(std::size_t index) const { return held_[(first_ + index) % kMaxSegments]; }
  void Begin(Held& held);
  void DecideFall(Held& held);
  void ForceFall(Held& held, std::int64_t end_sample);
  void RenderSpan(Held& held, float* out, std::size_t count);

  int rate_hz_;
  std::int64_t max_edge_samples_;
  std::array<Held, kMaxSegments> held_{};
  std::size_t first_ = 0;
  std::size_t count_ = 0;
  std::int64_t position_ = 0;
  // The square wave's phase in units of 1/rate_hz_ of a cycle, so that it
  // advances by exactly `hz` each sample and never drifts.
  std::int64_t phase_ = 0;
  // End sample of the last finished segment if it ended at full level
  // (joined to a successor); -1 when it fell to silence.
  std::int64_t joined_at_ = -1;
};

}  // namespace tonelark
