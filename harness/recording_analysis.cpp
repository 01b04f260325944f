#include "harness/recording_analysis.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <numbers>
#include <optional>

namespace tonelark {

namespace {

// Below this the recording holds no tone at all (the synthesiser's level is
// 0.25; a null sink's silence is exactly 0).
constexpr double kSilentPeak = 1e-3;
// Between the edges the level may wander this much (a resampler's ripple);
// a dropout or a click moves it further.
constexpr double kSteadyFraction = 0.05;
// How far inside a half-level crossing the edge may still be moving: the
// rest of a raised-cosine edge of about 4 ms.
constexpr double kEdgeRestSeconds = 0.003;
// Faults listed one by one before the rest are only counted.
constexpr std::size_t kFaultsListed = 12;

// The mean of `values` over exactly `period` samples (a fraction allowed)
// centred on each sample, each value counting as a step one sample wide.
std::vector<double> MeanOverPeriod(const std::vector<double>& values, double period) {
  std::vector<double> sums(values.size() + 1, 0.0);
  for (std::size_t i = 0; i < values.size(); ++i) {
    sums[i + 1] = sums[i] + values[i];
  }
  const auto sum_to = [&](double t) {
    const double clamped = std::clamp(t, 0.0, static_cast<double>(values.size()));
    const auto whole = static_cast<std::size_t>(clamped);
    if (whole >= values.size()) {
      return sums[values.size()];
    }
    return sums[whole] + (clamped - static_cast<double>(whole)) * values[whole];
  };
  std::vector<double> means(values.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    const double centre = static_cast<double>(i) + 0.5;
    means[i] = (sum_to(centre + period / 2) - sum_to(centre - period / 2)) / period;
  }
  return means;
}

// The level of the tone at each sample: the amplitude of its fundamental,
// taken by mixing the samples down with the tone's own frequency and
// averaging three times over one period (a smooth bell three periods wide).
// The bell's spectrum has triple zeros at every multiple of the tone, so
// the wave's own harmonics and the mixing's image at twice the tone leave
// next to nothing behind, even on an edge: the level does not ripple with
// the wave's phase, whatever its shape. It is symmetric in time, so a
// falling edge mirrors a rising one and lengths between half-level
// crossings are kept. (The mean of |x| over one period would move a
// crossing by up to half a sample with the phase of a band-limited wave.)
std::vector<double> Envelope(std::span<const float> samples, double period) {
  std::vector<double> in_phase(samples.size());
  std::vector<double> quadrature(samples.size());
  const double turn = 2 * std::numbers::pi / period;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const double angle = turn * std::fmod(static_cast<double>(i), period);
    in_phase[i] = samples[i] * std::cos(angle);
    quadrature[i] = samples[i] * std::sin(angle);
  }
  const std::vector<double> i_mean =
      MeanOverPeriod(MeanOverPeriod(MeanOverPeriod(in_phase, period), period), period);
  const std::vector<double> q_mean =
      MeanOverPeriod(MeanOverPeriod(MeanOverPeriod(quadrature, period), period), period);
  std::vector<double> envelope(samples.size());
  for (std::size_t i = 0; i < samples.size(); ++i) {
    envelope[i] = 2 * std::hypot(i_mean[i], q_mean[i]);
  }
  return envelope;
}

// The typical level of the tones: the median of the envelope where it is
// above half its peak.
double SteadyLevel(const std::vector<double>& envelope, double peak) {
  std::vector<double> loud;
  for (double value : envelope) {
    if (value > peak / 2) {
      loud.push_back(value);
    }
  }
  const auto middle = loud.begin() + static_cast<std::ptrdiff_t>(loud.size() / 2);
  std::nth_element(loud.begin(), middle, loud.end());
  return *middle;
}

// Where, between samples i - 1 and i, the envelope crosses `level`.
double Crossing(double before, double after, std::size_t i, double level) {
  return static_cast<double>(i - 1) + (level - before) / (after - before);
}

// The pitch between samples `from` and `to`: the slope of a straight line
// through the times of its zero crossings, each placed between its two
// samples, so fitting them all is much finer than counting them. 0 when
// there are too few to tell.
double PitchBetween(std::span<const float> samples, std::size_t from, std::size_t to, int rate_hz) {
  std::vector<double> crossings;
  for (std::size_t i = std::max<std::size_t>(from, 1); i < to; ++i) {
    const double a = samples[i - 1];
    const double b = samples[i];
    if ((a < 0) != (b < 0) && a != b) {
      crossings.push_back(static_cast<double>(i - 1) + a / (a - b));
    }
  }
  const auto n = static_cast<double>(crossings.size());
  if (crossings.size() < 3) {
    return 0;
  }
  double sum_k = 0;
  double sum_t = 0;
  for (std::size_t k = 0; k < crossings.size(); ++k) {
    sum_k += static_cast<double>(k);
    sum_t += crossings[k];
  }
  double covariance = 0;
  double variance = 0;
  for (std::size_t k = 0; k < crossings.size(); ++k) {
    const double dk = static_cast<double>(k) - sum_k / n;
    covariance += dk * (crossings[k] - sum_t / n);
    variance += dk * dk;
  }
  const double half_period_samples = covariance / variance;
  return half_period_samples > 0 ? rate_hz / (2 * half_period_samples) : 0;
}

std::string Ms(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4f ms", seconds * 1000);
  return text;
}

void AddFault(SoundReport& report, std::size_t& unlisted, std::string fault) {
  if (report.faults.size() < kFaultsListed) {
    report.faults.push_back(std::move(fault));
  } else {
    ++unlisted;
  }
}

}  // namespace

std::vector<float> ReadRawSamples(const char* path) {
  std::ifstream file(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::vector<float> samples(bytes.size() / sizeof(float));
  std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
  return samples;
}

std::vector<HeardTone> FindTones(std::span<const float> samples, int rate_hz, double tone_hz) {
  std::vector<HeardTone> tones;
  if (samples.size() < 2) {
    return tones;
  }
  const double period = std::max(1.0, rate_hz / tone_hz);
  const std::vector<double> envelope = Envelope(samples, period);
  const double peak = *std::max_element(envelope.begin(), envelope.end());
  if (peak < kSilentPeak) {
    return tones;
  }
  const double level = SteadyLevel(envelope, peak);
  const double half = level / 2;
  const double margin = kEdgeRestSeconds * rate_hz + 2 * period;

  std::optional<double> rise;  // in samples; set while a tone sounds
  if (envelope[0] >= half) {
    rise = 0;  // the recording began inside a tone
  }
  auto finish = [&](double fall) {
    HeardTone tone;
    tone.rise_s = *rise / rate_hz;
    tone.fall_s = fall / rate_hz;
    const auto from = static_cast<std::size_t>(std::ceil(*rise));
    const auto to = std::min(samples.size(), static_cast<std::size_t>(fall) + 1);
    tone.hz = PitchBetween(samples, from, to, rate_hz);
    const double inner_from = std::ceil(*rise + margin);
    const double inner_to = fall - margin;
    for (auto i = static_cast<std::size_t>(inner_from); static_cast<double>(i) < inner_to; ++i) {
      if (std::fabs(envelope[i] - level) > kSteadyFraction * level) {
        tone.steady = false;
        break;
      }
    }
    tones.push_back(tone);
    rise.reset();
  };
  for (std::size_t i = 1; i < envelope.size(); ++i) {
    const double a = envelope[i - 1];
    const double b = envelope[i];
    if (!rise && a < half && b >= half) {
      rise = Crossing(a, b, i, half);
    } else if (rise && a >= half && b < half) {
      finish(Crossing(a, b, i, half));
    }
  }
  if (rise) {
    finish(static_cast<double>(envelope.size() - 1));  // still sounding at the end
  }
  return tones;
}

std::vector<KeyedElement> KeyedElements(std::string_view text, const CodeTables& tables, double dit_s) {
  std::vector<KeyedElement> elements;
  for (char ch : text) {
    const std::optional<int> entry = tables.FindCode(std::string(1, ch));
    if (entry) {
      for (char digit : tables.codePatterns(*entry)) {
        elements.push_back({(digit - '0') * dit_s, dit_s});
      }
    }
    if (!elements.empty()) {
      elements.back().silence_s += 3 * dit_s;
    }
  }
  return elements;
}

SoundReport CompareWithKeyed(const std::vector<HeardTone>& heard, const std::vector<KeyedElement>& keyed,
                             double edge_s, double tone_hz, SoundTolerance tolerance) {
  SoundReport report;
  std::size_t unlisted = 0;
  report.tones_heard = static_cast<int>(heard.size());
  if (heard.empty()) {
    report.faults.push_back("no tone heard");
    return report;
  }
  report.lowest_hz = heard.front().hz;
  report.highest_hz = heard.front().hz;
  for (std::size_t i = 0; i < heard.size(); ++i) {
    const HeardTone& tone = heard[i];
    report.lowest_hz = std::min(report.lowest_hz, tone.hz);
    report.highest_hz = std::max(report.highest_hz, tone.hz);
    if (std::fabs(tone.hz - tone_hz) > tolerance.pitch_hz) {
      AddFault(report, unlisted, "tone " + std::to_string(i + 1) + " at " + std::to_string(tone.hz) + " Hz");
    }
    if (!tone.steady) {
      AddFault(report, unlisted,
               "tone " + std::to_string(i + 1) + " does not hold its level (dropout or click)");
    }
  }
  if (heard.size() != keyed.size()) {
    report.faults.push_back("heard " + std::to_string(heard.size()) + " tones, keyed " +
                            std::to_string(keyed.size()));
    return report;
  }

  double keyed_total = 0;
  for (std::size_t i = 0; i < heard.size(); ++i) {
    const double tone_error = (heard[i].fall_s - heard[i].rise_s) + edge_s - keyed[i].tone_s;
    report.worst_tone_error_s = std::max(report.worst_tone_error_s, std::fabs(tone_error));
    if (std::fabs(tone_error) > tolerance.length_s) {
      AddFault(report, unlisted,
               "tone " + std::to_string(i + 1) + " is " + Ms(tone_error) + " off " + Ms(keyed[i].tone_s));
    }
    keyed_total += keyed[i].tone_s;
    if (i + 1 == heard.size()) {
      break;
    }
    const double silence_error = (heard[i + 1].rise_s - heard[i].fall_s) - edge_s - keyed[i].silence_s;
    report.worst_silence_error_s = std::max(report.worst_silence_error_s, std::fabs(silence_error));
    if (std::fabs(silence_error) > tolerance.length_s) {
      AddFault(report, unlisted,
               "silence after tone " + std::to_string(i + 1) + " is " + Ms(silence_error) + " off " +
                   Ms(keyed[i].silence_s));
    }
    keyed_total += keyed[i].silence_s;
  }
  report.total_error_s = (heard.back().fall_s - heard.front().rise_s) + edge_s - keyed_total;
  if (std::fabs(report.total_error_s) > tolerance.length_s) {
    AddFault(report, unlisted,
             "first edge to last is " + Ms(report.total_error_s) + " off " + Ms(keyed_total));
  }
  if (unlisted > 0) {
    report.faults.push_back("and " + std::to_string(unlisted) + " more");
  }
  return report;
}

}  // namespace tonelark
