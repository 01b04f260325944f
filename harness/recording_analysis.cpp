#include "harness/recording_analysis.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>

#include "platform/audio/tone_synth.h"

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

// The mean of |x| over one period around each sample: flat on a tone
// (whatever the wave's shape) and symmetric in time, so a falling edge
// mirrors a rising one and lengths between half-level crossings are kept.
std::vector<double> Envelope(std::span<const float> samples, std::size_t window) {
  std::vector<double> sums(samples.size() + 1, 0.0);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    sums[i + 1] = sums[i] + std::fabs(static_cast<double>(samples[i]));
  }
  std::vector<double> envelope(samples.size());
  const std::size_t before = window / 2;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const std::size_t from = i >= before ? i - before : 0;
    const std::size_t to = std::min(samples.size(), from + window);
    envelope[i] = (sums[to] - sums[from]) / static_cast<double>(window);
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
// through the times of its zero crossings, which for a square wave stand on
// the sample grid, so fitting them all is much finer than counting them. 0
// when there are too few to tell.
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
  const auto window = static_cast<std::size_t>(std::max(1L, std::lround(rate_hz / tone_hz)));
  const std::vector<double> envelope = Envelope(samples, window);
  const double peak = *std::max_element(envelope.begin(), envelope.end());
  if (peak < kSilentPeak) {
    return tones;
  }
  const double level = SteadyLevel(envelope, peak);
  const double half = level / 2;
  const double margin = kEdgeRestSeconds * rate_hz + static_cast<double>(window);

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

double SynthEdgeSeconds(int rate_hz) {
  const ToneSynth synth(rate_hz);
  return static_cast<double>(synth.EdgeSamples(std::numeric_limits<std::int64_t>::max() / 2)) / rate_hz;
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
