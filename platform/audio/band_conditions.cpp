#include "platform/audio/band_conditions.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tonelark {

namespace {

// Fading and flutter are worked out this often a second and interpolated
// between: far faster than the fastest flutter, far cheaper than per sample.
constexpr double kControlRateHz = 400;
// A fader's filter runs this many of its own time constants before the
// first sample, so the band does not start in a fade the filter made up.
constexpr double kFaderWarmUpPeriods = 4;
// The receiver's passband never reaches below this; a band that would is
// moved up whole.
constexpr double kLowestBandEdgeHz = 50;
// A sixth-order Butterworth low-pass, as three biquads: the passband of a
// good receiver's filter, moved up to the band.
constexpr double kButterworthSixQ[] = {0.51763809, 0.70710678, 1.93185165};
// The faders' fourth-order Butterworth low-pass, which sets their rate.
constexpr double kButterworthFourQ[] = {0.54119610, 1.30656296};
// The complex rotor is put back on the unit circle this often (a power of
// two).
constexpr std::int64_t kRenormaliseSamples = 4096;
// Sound above this level is limited softly, as a receiver's audio stage
// does, so crashes and deep noise never clip hard.
constexpr double kLimitKnee = 0.6;
constexpr double kLimitRoom = 1.0 - kLimitKnee;
// Samples of the other stations mixed at a time.
constexpr std::size_t kScratchSamples = 512;

double DbToPower(double db) { return std::pow(10.0, db / 10); }

// A low-pass biquad at `cutoff_hz` for a sample rate of `rate_hz`.
template <typename Biquad>
Biquad LowPass(double cutoff_hz, double rate_hz, double q) {
  const double w0 = 2 * std::numbers::pi * cutoff_hz / rate_hz;
  const double alpha = std::sin(w0) / (2 * q);
  const double cosine = std::cos(w0);
  const double a0 = 1 + alpha;
  Biquad filter;
  filter.b0 = (1 - cosine) / 2 / a0;
  filter.b1 = (1 - cosine) / a0;
  filter.b2 = filter.b0;
  filter.a1 = -2 * cosine / a0;
  filter.a2 = (1 - alpha) / a0;
  return filter;
}

// |H|^2 of a biquad at `hz`.
template <typename Biquad>
double PowerResponse(const Biquad& f, double hz, double rate_hz) {
  const double w = 2 * std::numbers::pi * hz / rate_hz;
  const double c1 = std::cos(w), s1 = std::sin(w), c2 = std::cos(2 * w), s2 = std::sin(2 * w);
  const double num_re = f.b0 + f.b1 * c1 + f.b2 * c2, num_im = -(f.b1 * s1 + f.b2 * s2);
  const double den_re = 1 + f.a1 * c1 + f.a2 * c2, den_im = -(f.a1 * s1 + f.a2 * s2);
  return (num_re * num_re + num_im * num_im) / (den_re * den_re + den_im * den_im);
}

// The integral of the cascade's |H|^2 over [-to_hz, to_hz].
template <typename Filters>
double PowerIntegral(const Filters& filters, double to_hz, double rate_hz) {
  constexpr int kSteps = 4000;
  const double step = to_hz / kSteps;
  double sum = 0;
  for (int i = 0; i < kSteps; ++i) {
    double response = 1;
    for (const auto& filter : filters) {
      response *= PowerResponse(filter, (i + 0.5) * step, rate_hz);
    }
    sum += response;
  }
  return 2 * sum * step;
}

// The power of the synthesiser's square at `pitch_hz` that falls within
// `bandwidth_hz` of its pitch at `amplitude`: the fundamental, and the odd
// partials a wide band reaches.
double InBandSquarePower(int pitch_hz, double bandwidth_hz, double amplitude) {
  double power = 0;
  for (int k = 1; (k - 1) * static_cast<double>(pitch_hz) <= bandwidth_hz / 2; k += 2) {
    const double partial = amplitude * 4 / (std::numbers::pi * k);
    power += partial * partial / 2;
  }
  return power;
}

double Limited(double x) {
  const double size = std::fabs(x);
  if (size <= kLimitKnee) {
    return x;
  }
  return std::copysign(kLimitKnee + kLimitRoom * std::tanh((size - kLimitKnee) / kLimitRoom), x);
}

}  // namespace

bool BandConditions::Any() const {
  return snr_db.has_value() || qsb != Fading{} || flutter != Fading{} || qrn_level > 0 || !stations.empty() ||
         chirp_hz != 0;
}

double CrashesPerSecond(int qrn_level) { return 0.4 * qrn_level; }

double CrashStrengthDb(int qrn_level) { return -10 + 2.5 * qrn_level; }

double ConditionsStage::Biquad::Step(double x) {
  const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
  x2 = x1;
  x1 = x;
  y2 = y1;
  y1 = y;
  return y;
}

ConditionsStage::Fader::Fader(const Fading& fading, double control_rate_hz, SeededRandom random)
    : fading_(fading), random_(random) {
  for (std::size_t k = 0; k < in_phase_.size(); ++k) {
    in_phase_[k] = LowPass<Biquad>(fading.rate_hz, control_rate_hz, kButterworthFourQ[k]);
  }
  quadrature_ = in_phase_;
  // The filter's gain for white noise, from its impulse response.
  std::array<Biquad, 2> probe = in_phase_;
  double energy = 0;
  const auto settle = static_cast<int>(50 * control_rate_hz / fading.rate_hz);
  for (int n = 0; n < settle; ++n) {
    double y = n == 0 ? 1 : 0;
    for (Biquad& stage : probe) {
      y = stage.Step(y);
    }
    energy += y * y;
  }
  scale_ = 1 / std::sqrt(2 * energy);
  const auto warm_up = static_cast<int>(kFaderWarmUpPeriods * control_rate_hz / fading.rate_hz);
  for (int n = 0; n < warm_up; ++n) {
    Next();
  }
}

double ConditionsStage::Fader::Next() {
  double i = random_.Normal();
  double q = random_.Normal();
  for (std::size_t k = 0; k < in_phase_.size(); ++k) {
    i = in_phase_[k].Step(i);
    q = quadrature_[k].Step(q);
  }
  // A Rayleigh envelope of mean power 1 peaks a few dB over 1: those peaks
  // are the full level, and its deepest 30 dB are scaled onto the depth.
  const double envelope_db = 20 * std::log10(std::max(scale_ * std::hypot(i, q), 1e-9));
  const double level_db = fading_.depth_db / 30 * std::clamp(envelope_db - 5, -30.0, 0.0);
  return std::pow(10.0, level_db / 20);
}

struct ConditionsStage::Station {
  Station(int rate_hz, double amplitude, int hz, const OtherStation& other) : synth(rate_hz, amplitude) {
    gain = std::pow(10.0, other.level_db / 20);
    loop_samples = other.loop_seconds * rate_hz;
    start_samples = other.start_seconds * rate_hz;
    for (const KeyedSpan& span : other.keyed) {
      spans.emplace_back(span.start_seconds * rate_hz, span.end_seconds * rate_hz);
    }
    pitch_hz = hz;
  }

  // Hands the synthesiser every key-down that starts before `until`.
  void Feed(std::int64_t until) {
    while (!spans.empty() && synth.HasRoom()) {
      const double shift = static_cast<double>(pass) * loop_samples - start_samples;
      const double start = spans[next].first + shift;
      if (start >= static_cast<double>(until)) {
        return;
      }
      const double end = spans[next].second + shift;
      const std::int64_t first = std::llround(start);
      const std::int64_t last = std::llround(end);
      synth.Add({first, last, pitch_hz, start - static_cast<double>(first), end - static_cast<double>(last)});
      if (++next == spans.size()) {
        next = 0;
        ++pass;
      }
    }
  }

  ToneSynth synth;
  std::vector<std::pair<double, double>> spans;  // in samples
  double loop_samples = 1;
  double start_samples = 0;
  std::size_t next = 0;
  std::int64_t pass = 0;
  int pitch_hz = 0;
  double gain = 1;
};

ConditionsStage::ConditionsStage(int rate_hz, const BandConditions& conditions, double amplitude)
    : rate_hz_(rate_hz),
      bandwidth_hz_(conditions.bandwidth_hz),
      control_step_(std::max<std::int64_t>(1, std::llround(rate_hz / kControlRateHz))),
      noise_random_(conditions.seed, 3),
      crash_random_(conditions.seed, 4),
      scratch_(kScratchSamples) {
  const double rate = rate_hz;
  const double control_rate = rate / static_cast<double>(control_step_);
  if (conditions.qsb.rate_hz > 0 && conditions.qsb.depth_db > 0) {
    qsb_.emplace(conditions.qsb, control_rate, SeededRandom(conditions.seed, 1));
  }
  if (conditions.flutter.rate_hz > 0 && conditions.flutter.depth_db > 0) {
    flutter_.emplace(conditions.flutter, control_rate, SeededRandom(conditions.seed, 2));
  }
  NextControlPoint();
  NextControlPoint();

  double other_power = 0;
  noisy_ = conditions.snr_db.has_value() || conditions.qrn_level > 0;
  if (noisy_) {
    for (std::size_t i = 0; i < filter_i_.size(); ++i) {
      filter_i_[i] = LowPass<Biquad>(bandwidth_hz_ / 2, rate, kButterworthSixQ[i]);
      filter_q_[i] = filter_i_[i];
    }
    // Complex noise of variance sigma^2 a part puts sigma^2 * J / rate into
    // the band once moved up, J being the integral of |H|^2 over it.
    const double in_band = PowerIntegral(filter_i_, bandwidth_hz_ / 2, rate);
    const double all = PowerIntegral(filter_i_, std::min(4 * bandwidth_hz_, rate / 2), rate);
    const double signal = InBandSquarePower(conditions.pitch_hz, bandwidth_hz_, amplitude);
    if (conditions.snr_db) {
      const double noise = signal / DbToPower(*conditions.snr_db);
      noise_sigma_ = std::sqrt(noise * rate / in_band);
      other_power += noise * all / in_band;
    }
    if (conditions.qrn_level > 0) {
      crashes_per_sample_ = CrashesPerSecond(conditions.qrn_level) / rate;
      crash_sigma_ = std::sqrt(signal * DbToPower(CrashStrengthDb(conditions.qrn_level)) * rate / in_band);
      crash_left_ = -static_cast<std::int64_t>(std::log(1 - crash_random_.Uniform()) / crashes_per_sample_);
    }
    SetCentre(conditions.pitch_hz);
  }
  for (const OtherStation& other : conditions.stations) {
    const int hz = std::max(1, static_cast<int>(std::lround(conditions.pitch_hz + other.offset_hz)));
    stations_.push_back(std::make_unique<Station>(rate_hz, amplitude, hz, other));
    other_power += amplitude * amplitude * DbToPower(other.level_db);
  }
  signal_gain_ = std::sqrt(amplitude * amplitude / (amplitude * amplitude + other_power));
}

ConditionsStage::~ConditionsStage() = default;

void ConditionsStage::NextControlPoint() {
  fade_from_ = fade_to_;
  fade_to_ = (qsb_ ? qsb_->Next() : 1.0) * (flutter_ ? flutter_->Next() : 1.0);
}

void ConditionsStage::SetCentre(int pitch_hz) {
  const double centre = std::max(static_cast<double>(pitch_hz), bandwidth_hz_ / 2 + kLowestBandEdgeHz);
  if (centre == centre_hz_) {
    return;
  }
  centre_hz_ = centre;
  const double w = 2 * std::numbers::pi * centre / rate_hz_;
  step_c_ = std::cos(w);
  step_s_ = std::sin(w);
}

double ConditionsStage::NoiseSample() {
  double i = noise_sigma_ * noise_random_.QuickNormal();
  double q = noise_sigma_ * noise_random_.QuickNormal();
  if (crashes_per_sample_ > 0) {
    if (crash_left_ <= 0 && crash_level_ == 0) {
      // A crash begins: a short crack, now and then a longer burst.
      const bool burst = crash_random_.Uniform() < 0.3;
      const double seconds = burst ? crash_random_.Between(0.08, 0.3) : crash_random_.Between(0.005, 0.03);
      crash_left_ = static_cast<std::int64_t>(seconds * rate_hz_);
      crash_level_ = crash_sigma_ * std::pow(10.0, crash_random_.Between(-6, 3) / 20);
      crash_decay_ = std::exp(-3 / (seconds * rate_hz_));
    }
    if (crash_level_ > 0) {
      i += crash_level_ * crash_random_.QuickNormal();
      q += crash_level_ * crash_random_.QuickNormal();
      crash_level_ *= crash_decay_;
      if (--crash_left_ <= 0) {
        crash_level_ = 0;
        crash_left_ = -static_cast<std::int64_t>(std::log(1 - crash_random_.Uniform()) / crashes_per_sample_);
      }
    } else {
      --crash_left_;
    }
  }
  for (std::size_t k = 0; k < filter_i_.size(); ++k) {
    i = filter_i_[k].Step(i);
    q = filter_q_[k].Step(q);
  }
  const double out = i * rotor_c_ - q * rotor_s_;
  const double c = rotor_c_ * step_c_ - rotor_s_ * step_s_;
  rotor_s_ = rotor_s_ * step_c_ + rotor_c_ * step_s_;
  rotor_c_ = c;
  return out;
}

void ConditionsStage::AddStations(float* out, std::size_t count) {
  std::fill(out, out + count, 0.0f);
  const std::int64_t until = position_ + static_cast<std::int64_t>(count) + ToneSynth::LeadSamples(rate_hz_);
  float* piece = out + count;  // the scratch's second half
  for (const std::unique_ptr<Station>& station : stations_) {
    station->Feed(until);
    station->synth.Render(piece, count);
    const auto gain = static_cast<float>(station->gain);
    for (std::size_t n = 0; n < count; ++n) {
      out[n] += gain * piece[n];
    }
  }
}

void ConditionsStage::Process(float* samples, std::size_t count, int pitch_hz) {
  if (noisy_ && pitch_hz > 0) {
    SetCentre(pitch_hz);
  }
  const std::size_t piece_most = scratch_.size() / 2;
  while (count > 0) {
    const std::size_t piece = std::min(count, piece_most);
    const bool any_station = !stations_.empty();
    if (any_station) {
      AddStations(scratch_.data(), piece);
    }
    const double per_step = 1 / static_cast<double>(control_step_);
    for (std::size_t n = 0; n < piece; ++n) {
      const double fade =
          fade_from_ + (fade_to_ - fade_from_) * static_cast<double>(since_control_) * per_step;
      double x = samples[n] * fade;
      if (any_station) {
        x += scratch_[n];
      }
      if (noisy_) {
        x += NoiseSample();
      }
      samples[n] = static_cast<float>(Limited(x * signal_gain_));
      ++position_;
      if (++since_control_ == control_step_) {
        since_control_ = 0;
        NextControlPoint();
      }
      if (noisy_ && (position_ & (kRenormaliseSamples - 1)) == 0) {
        const double size = std::hypot(rotor_c_, rotor_s_);
        rotor_c_ /= size;
        rotor_s_ /= size;
      }
    }
    samples += piece;
    count -= piece;
  }
}

}  // namespace tonelark
