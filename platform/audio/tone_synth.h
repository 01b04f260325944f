// Turns a list of square-tone segments into float samples. Pure: no device,
// no threads, no allocation after construction, so the audio callback can
// run it and tests can check it sample by sample.
//
// The sound: a band-limited square wave of `kAmplitude` (BandLimitedSquare),
// shaped by raised-cosine edges centred on the keyed instants. Morse timing
// is heard between the envelope's half-level points, so the rising edge has
// its half-level point on a segment's keyed start and the falling edge on
// its keyed end: a tone is heard for exactly its keyed length and a silence
// for exactly its own. The rising edge therefore begins half an edge before
// the start, and the falling edge ends half an edge after the end.
//
// An edge is about 4 ms, or a quarter of the segment where that is shorter,
// so a dit keeps a flat top at any speed. Two segments that touch (the
// second starts on the first one's end sample) join with no edge at all, and
// the wave's phase carries on across the change of frequency. A cut falls at
// once from the sample it names.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace tonelark {

// One tone, in samples of the synthesiser's rate: [start_sample, end_sample).
// The keyed instants need not fall on a sample: each edge's half-level point
// sits at its sample plus its offset (at most half a sample either way), so
// a tone is heard for its exact length, not one rounded to whole samples.
struct ToneSegment {
  std::int64_t start_sample = 0;
  std::int64_t end_sample = 0;
  int hz = 0;
  double start_offset = 0;
  double end_offset = 0;
  bool operator==(const ToneSegment&) const = default;
};

// A square wave with only the partials a sample rate can carry: the odd
// harmonics, each at 1/k of the fundamental as in a true square, up to a
// cutoff below half the rate. Partials near the cutoff fade out, so none
// comes or goes abruptly from one pitch to the next, and nothing folds back
// below it. A high pitch keeps only its fundamental: a sine; one past the
// cutoff (20 kHz, or 45 % of the rate where that is lower) is silent.
class BandLimitedSquare {
 public:
  // Enough for a full square up to the cutoff from about 20 Hz up; a lower
  // pitch loses its highest partials, never gains an alias.
  static constexpr std::size_t kMaxPartials = 512;

  // REQUIRES: rate_hz > 0.
  explicit BandLimitedSquare(int rate_hz);

  // Sets the pitch. Does not allocate; costs one pass over the partials.
  void SetPitch(int hz);
  int hz() const { return hz_; }

  // The wave at a phase of `phase` / rate_hz cycles: a square of levels +1
  // and -1 as far as its partials go, rising through 0 at phase 0. Costs one
  // sine, then two multiplies and two adds per partial.
  // REQUIRES: 0 <= phase < rate_hz.
  double At(std::int64_t phase) const;

 private:
  double full_hz_;  // partials up to here at full weight
  double stop_hz_;  // and none from here on
  int hz_ = 0;
  std::size_t count_ = 0;     // partials 1, 3, 5, ... in use
  double radians_per_phase_;  // 2 pi / rate_hz
  std::array<double, kMaxPartials> weights_{};
};

class ToneSynth {
 public:
  static constexpr std::size_t kMaxSegments = 256;
  static constexpr float kAmplitude = 0.25f;
  static constexpr double kEdgeSeconds = 0.004;

  // How far ahead of its start sample a segment must be added: one added
  // while position() <= start_sample - LeadSamples(rate) sounds exactly as
  // keyed, rising edge and join included. One added later starts its edge
  // at position(), so its half-level point comes late by as much; a segment
  // that should have joined the one before it rises after a short fall.
  static std::int64_t LeadSamples(int rate_hz);

  // How long sound may go on after the end sample of the last segment or
  // after a cut's sample: a falling edge from a cut, or half of one after an
  // end.
  static std::int64_t TailSamples(int rate_hz);

  // The wave at `amplitude` of full scale (kAmplitude, the trainer's, when
  // not given). REQUIRES: rate_hz > 0.
  explicit ToneSynth(int rate_hz, double amplitude = kAmplitude);

  // Appends a segment. Does not block or allocate. Segments must come in
  // order: one that starts before the last one's end is moved up to that end,
  // and one that starts before position() is clipped to it. An empty
  // segment, or one at or above half the rate (it cannot be rendered, only
  // aliased), adds nothing. False only when kMaxSegments are held: nothing is
  // added then.
  bool Add(const ToneSegment& segment);

  // Stop: sound that would go on past `cut_sample` falls from there (from
  // position() if that is later) over one edge; segments that start there
  // or later are dropped. A tone that was to join one that is dropped falls
  // on its own end sample, or at once if that is too late. Does not block.
  void Cut(std::int64_t cut_sample);

  // Makes `count` samples this synthesiser has rendered fall as a cut falls
  // from the first of them: over one edge, then silence. For a writer that
  // takes back sound it has handed to the device but the device has not yet
  // played.
  void FallFrom(float* samples, std::size_t count) const;

  // Drops every segment at once, with no fall: silence from position() on.
  // Only for a writer that has made the fall itself (FallFrom).
  void Silence();

  // Writes the next `count` samples, from position() on, and moves past them.
  // Rendering in chunks of any sizes gives the same samples as one render,
  // provided the segments were added LeadSamples() before they start.
  void Render(float* out, std::size_t count);

  // The next sample Render will write.
  std::int64_t position() const { return position_; }

  // No segment is waiting or sounding.
  bool Idle() const { return count_ == 0; }

  // Room for one more Add.
  bool HasRoom() const { return count_ < kMaxSegments; }

  int rate_hz() const { return rate_hz_; }

  // The pitch of the latest sound, 0 before the first.
  int pitch_hz() const { return square_.hz(); }

  // A chirping transmitter: each sound after silence starts `hz` above its
  // pitch (below, for a negative `hz`) and slides onto it within a few
  // tens of milliseconds. Its keyed instants are unchanged. 0: none.
  void SetChirp(double hz);

  // The edge of a segment of `length_samples`, in samples: about 4 ms, but
  // no more than a quarter of the segment.
  double EdgeSamples(std::int64_t length_samples) const;

 private:
  struct Held {
    ToneSegment segment;           // as keyed; a cut may move its end earlier
    bool rises = true;             // false: joined to the one before, no rising edge
    bool joins = false;            // a touching successor takes over: no falling edge
    double rise_centre = 0;        // half-level sample of the rising edge
    double fall_centre = 0;        // half-level sample of the falling edge
    double edge = 0;               // samples, both edges
    std::int64_t sound_begin = 0;  // first sample with any sound
    std::int64_t sound_end = 0;    // one past the last
  };

  Held& At(std::size_t index) { return held_[(first_ + index) % kMaxSegments]; }
  const Held& At(std::size_t index) const { return held_[(first_ + index) % kMaxSegments]; }
  static double Gain(const Held& held, std::int64_t sample);
  static double KeyedEnd(const Held& held);
  static std::int64_t FirstFallingSample(const Held& held);
  static void SetFall(Held& held, double centre);
  void RenderSound(float* out, std::size_t count);

  int rate_hz_;
  double amplitude_;
  double max_edge_samples_;
  std::int64_t lead_samples_;
  BandLimitedSquare square_;
  std::array<Held, kMaxSegments> held_{};
  std::size_t first_ = 0;
  std::size_t count_ = 0;
  std::int64_t position_ = 0;
  // The wave's phase in units of 1/rate_hz_ of a cycle, so that it advances
  // by exactly `hz` each sample and never drifts.
  std::int64_t phase_ = 0;
  // Whether the last sample rendered had sound: sound after silence starts
  // its wave afresh, sound that goes on keeps its phase.
  bool sounding_ = false;
  // The chirp's extra phase, in the same units, is chirp_phase_ * (1 -
  // chirp_decay_), the decay falling by chirp_step_ each sample of a sound.
  double chirp_phase_ = 0;
  double chirp_step_ = 1;
  double chirp_decay_ = 0;
};

}  // namespace tonelark
