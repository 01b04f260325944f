#include "platform/audio/tone_synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tonelark {

namespace {

// Partials stop below this, or below 45 % of the rate where that is lower:
// nothing above hearing, and a margin under half the rate for the fade.
constexpr double kStopHz = 20000;
constexpr double kStopFractionOfRate = 0.45;
// The fade to nothing spans the top fifth of the band.
constexpr double kFullFractionOfStop = 0.8;
// A chirp's slide onto the pitch: its time constant.
constexpr double kChirpSeconds = 0.012;

// A raised-cosine step: 0 up to x = 0, 1 from x = 1, 1/2 at x = 1/2, and
// symmetric about that point, so a falling edge mirrors a rising one.
double Ramp(double x) {
  if (x <= 0) {
    return 0;
  }
  if (x >= 1) {
    return 1;
  }
  const double s = std::sin(0.5 * std::numbers::pi * x);
  return s * s;
}

}  // namespace

BandLimitedSquare::BandLimitedSquare(int rate_hz)
    : full_hz_(0),
      stop_hz_(std::min(kStopHz, kStopFractionOfRate * rate_hz)),
      radians_per_phase_(2 * std::numbers::pi / rate_hz) {
  full_hz_ = kFullFractionOfStop * stop_hz_;
}

void BandLimitedSquare::SetPitch(int hz) {
  hz_ = hz;
  count_ = 0;
  if (hz <= 0) {
    return;
  }
  // A square of levels +-1 is (4 / pi) * sum over odd k of sin(k x) / k.
  while (count_ < kMaxPartials) {
    const double k = static_cast<double>(2 * count_ + 1);
    const double partial_hz = k * hz;
    if (partial_hz >= stop_hz_) {
      break;
    }
    double weight = 4 / (std::numbers::pi * k);
    if (partial_hz > full_hz_) {
      const double c = std::cos(0.5 * std::numbers::pi * (partial_hz - full_hz_) / (stop_hz_ - full_hz_));
      weight *= c * c;
    }
    weights_[count_] = weight;
    ++count_;
  }
}

double BandLimitedSquare::At(std::int64_t phase) const {
  if (count_ == 0) {
    return 0;
  }
  // sin((k + 8) x) = 2 cos(8 x) sin(k x) - sin((k - 8) x) walks the partials
  // in four independent chains (k = 1, 3, 5, 7 mod 8), so one does not wait
  // for another. Only sin(x) is computed afresh, from the whole-number phase,
  // so no error builds up from sample to sample; cos(2 x) = 1 - 2 sin(x)^2.
  const double s1 = std::sin(radians_per_phase_ * static_cast<double>(phase));
  const double twice_cos_2x = 2 - 4 * s1 * s1;
  const double twice_cos_4x = twice_cos_2x * twice_cos_2x - 2;
  const double step = twice_cos_4x * twice_cos_4x - 2;  // 2 cos(8 x)
  const double s3 = twice_cos_2x * s1 + s1;
  const double s5 = twice_cos_2x * s3 - s1;
  const double s7 = twice_cos_2x * s5 - s3;
  double a = s1, b = s3, c = s5, d = s7;          // sin(k x), one per chain
  double pa = -s7, pb = -s5, pc = -s3, pd = -s1;  // sin((k - 8) x)
  double sum_a = 0, sum_b = 0, sum_c = 0, sum_d = 0;
  std::size_t i = 0;
  for (; i + 4 <= count_; i += 4) {
    sum_a += weights_[i] * a;
    sum_b += weights_[i + 1] * b;
    sum_c += weights_[i + 2] * c;
    sum_d += weights_[i + 3] * d;
    const double na = step * a - pa;
    const double nb = step * b - pb;
    const double nc = step * c - pc;
    const double nd = step * d - pd;
    pa = a, pb = b, pc = c, pd = d;
    a = na, b = nb, c = nc, d = nd;
  }
  const double rest[3] = {a, b, c};
  double sum_rest = 0;
  for (std::size_t chain = 0; i < count_; ++i, ++chain) {
    sum_rest += weights_[i] * rest[chain];
  }
  return ((sum_a + sum_b) + (sum_c + sum_d)) + sum_rest;
}

std::int64_t ToneSynth::LeadSamples(int rate_hz) {
  return static_cast<std::int64_t>(std::ceil(kEdgeSeconds * rate_hz / 2));
}

std::int64_t ToneSynth::TailSamples(int rate_hz) {
  return static_cast<std::int64_t>(std::ceil(kEdgeSeconds * rate_hz));
}

ToneSynth::ToneSynth(int rate_hz, double amplitude)
    : rate_hz_(rate_hz),
      amplitude_(amplitude),
      max_edge_samples_(kEdgeSeconds * rate_hz),
      lead_samples_(LeadSamples(rate_hz)),
      square_(rate_hz) {}

double ToneSynth::EdgeSamples(std::int64_t length_samples) const {
  return std::min(max_edge_samples_, static_cast<double>(length_samples) / 4);
}

double ToneSynth::Gain(const Held& held, std::int64_t sample) {
  if (sample < held.sound_begin || sample >= held.sound_end) {
    return 0;
  }
  const auto at = static_cast<double>(sample);
  const double half_edge = held.edge / 2;
  double gain = 1;
  // Between the edges the level is full: no division there.
  if (held.rises && at < held.rise_centre + half_edge) {
    gain = Ramp((at - held.rise_centre) / held.edge + 0.5);
  }
  if (!held.joins && at > held.fall_centre - half_edge) {
    gain = std::min(gain, Ramp((held.fall_centre - at) / held.edge + 0.5));
  }
  return gain;
}

double ToneSynth::KeyedEnd(const Held& held) {
  return static_cast<double>(held.segment.end_sample) + held.segment.end_offset;
}

std::int64_t ToneSynth::FirstFallingSample(const Held& held) {
  return static_cast<std::int64_t>(std::floor(held.fall_centre - held.edge / 2)) + 1;
}

void ToneSynth::SetFall(Held& held, double centre) {
  held.joins = false;
  held.fall_centre = centre;
  held.sound_end = static_cast<std::int64_t>(std::ceil(centre + held.edge / 2));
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
  if (clipped.start_sample != segment.start_sample) {
    clipped.start_offset = 0;  // moved up: it starts on its new sample
  }
  if (clipped.end_sample <= clipped.start_sample) {
    return true;
  }
  if (count_ == kMaxSegments) {
    return false;
  }
  Held held;
  held.segment = clipped;
  held.edge = EdgeSamples(clipped.end_sample - clipped.start_sample);
  const double start = static_cast<double>(clipped.start_sample) + clipped.start_offset;
  Held* last = count_ > 0 ? &At(count_ - 1) : nullptr;
  if (last != nullptr && last->segment.end_sample == clipped.start_sample &&
      position_ <= FirstFallingSample(*last)) {
    last->joins = true;
    last->sound_end = last->segment.end_sample;
    held.rises = false;
    held.sound_begin = clipped.start_sample;
  } else {
    // In time, the edge is centred on the start; late, it begins at once.
    held.rise_centre = std::max(start, static_cast<double>(position_ - 1) + held.edge / 2);
    held.sound_begin = static_cast<std::int64_t>(std::floor(held.rise_centre - held.edge / 2)) + 1;
  }
  SetFall(held, KeyedEnd(held));
  At(count_) = held;
  ++count_;
  return true;
}

void ToneSynth::Cut(std::int64_t cut_sample) {
  const std::int64_t cut = std::max(cut_sample, position_);
  while (count_ > 0 && At(count_ - 1).segment.start_sample >= cut &&
         At(count_ - 1).sound_begin >= position_) {
    --count_;
  }
  for (std::size_t i = 0; i < count_; ++i) {
    Held& held = At(i);
    if (held.segment.end_sample > cut) {
      // Sounding across the cut, or rising towards a start at or after it.
      held.segment.end_sample = std::max(held.segment.start_sample, cut);
      held.segment.end_offset = 0;
      const double from_cut = static_cast<double>(cut) + held.edge / 2;
      SetFall(held, held.joins ? from_cut : std::min(held.fall_centre, from_cut));
    } else if (held.joins && i + 1 == count_) {
      // Its successor is gone: fall on the end sample, or from now if the
      // edge should have begun already.
      SetFall(held, std::max(KeyedEnd(held), static_cast<double>(position_ - 1) + held.edge / 2));
    }
  }
}

void ToneSynth::FallFrom(float* samples, std::size_t count) const {
  for (std::size_t n = 0; n < count; ++n) {
    samples[n] *= static_cast<float>(Ramp(1 - static_cast<double>(n) / max_edge_samples_));
  }
}

void ToneSynth::SetChirp(double hz) {
  // The extra frequency hz * d^n integrates to hz * tau * (1 - d^n) cycles.
  chirp_phase_ = hz * kChirpSeconds * rate_hz_;
  chirp_step_ = std::exp(-1 / (kChirpSeconds * rate_hz_));
}

void ToneSynth::Silence() {
  count_ = 0;
  sounding_ = false;
}

void ToneSynth::Render(float* out, std::size_t count) {
  std::size_t done = 0;
  while (done < count) {
    while (count_ > 0 && At(0).sound_end <= position_) {
      first_ = (first_ + 1) % kMaxSegments;
      --count_;
    }
    const std::size_t left = count - done;
    std::int64_t silent = static_cast<std::int64_t>(left);
    if (count_ > 0) {
      // The front segment begins the next sound, unless a later one with a
      // longer edge begins before it; none can begin before its start less
      // the lead.
      std::int64_t next_sound = At(0).sound_begin;
      for (std::size_t i = 1; i < count_ && At(i).segment.start_sample - lead_samples_ < next_sound; ++i) {
        next_sound = std::min(next_sound, At(i).sound_begin);
      }
      silent = std::min(silent, next_sound - position_);
    }
    if (silent > 0) {
      std::fill(out + done, out + done + silent, 0.0f);
      done += static_cast<std::size_t>(silent);
      position_ += silent;
      sounding_ = false;
      continue;
    }
    // Sound until the front segment ends, when the set of segments changes.
    const std::size_t span = static_cast<std::size_t>(
        std::min<std::int64_t>(static_cast<std::int64_t>(left), At(0).sound_end - position_));
    RenderSound(out + done, span);
    done += span;
  }
}

void ToneSynth::RenderSound(float* out, std::size_t count) {
  const std::int64_t rate = rate_hz_;
  for (std::size_t n = 0; n < count; ++n, ++position_) {
    // The loudest segment sounding here sets the level; the latest one to
    // begin sets the pitch. Two overlap only where a silence is shorter than
    // their edges, or after a late cut; the wave then runs on unbroken.
    double gain = 0;
    int hz = 0;
    for (std::size_t i = 0; i < count_ && At(i).segment.start_sample - lead_samples_ <= position_; ++i) {
      const Held& held = At(i);
      if (held.sound_begin <= position_ && position_ < held.sound_end) {
        gain = std::max(gain, Gain(held, position_));
        hz = held.segment.hz;
      }
    }
    if (hz == 0) {
      out[n] = 0.0f;
      sounding_ = false;
      continue;
    }
    if (!sounding_) {
      phase_ = 0;
      sounding_ = true;
      chirp_decay_ = 1;
    }
    if (hz != square_.hz()) {
      square_.SetPitch(hz);
    }
    std::int64_t at = phase_;
    if (chirp_phase_ != 0) {
      at += std::llround(chirp_phase_ * (1 - chirp_decay_));
      at = ((at % rate) + rate) % rate;
      chirp_decay_ *= chirp_step_;
    }
    const double wave = square_.At(at);
    out[n] = static_cast<float>(amplitude_ * gain * wave);
    phase_ += hz;
    if (phase_ >= rate) {
      phase_ -= rate;
    }
  }
}

}  // namespace tonelark
