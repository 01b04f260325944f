// Key-to-sound latency from a recording of the sound server's sink: for
// every key sent, the time from the key to the first sample of the tone it
// started; or, with --stops, for every stop asked for, the time from the
// stop to the end of the sound after it.
//
//   key_latency_report RECORDING RATE_HZ TONE_HZ GROWTH_LOG KEY_LOG [--each] [--stops]
//
// RECORDING is raw mono float32 at RATE_HZ, as the recorder wrote it.
// GROWTH_LOG is growth_log's record of that file ("SECONDS BYTES" each time
// it grew). KEY_LOG has one line per key: "LABEL BEFORE AFTER", the wall
// times (same clock) around the send; the key counts as pressed at AFTER.
// Prints, for each label in the order first seen, the count, median, mean,
// best and worst latency; --each also prints every key's. A stop's sound
// ends where the first silence of kStopSilenceSeconds after it begins (the
// programs stopped end there); a stop that falls in a silence and leaves
// nothing sounding counts 0.
//
// The recording's clock: the sink's monitor hands every block to the
// recorder as soon as the sink has rendered it, so at each growth the last
// sample written was rendered no later than that moment. The earliest
// (time - samples / rate) among the growths near a sample gives its wall
// time; the other growths lag that line by their delivery delay, which is
// printed too, with how far the line moves over the recording.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "harness/recording_analysis.h"

namespace tonelark {
namespace {

// A tone's first sample: the first one, scanning back from its half-level
// rise, above this fraction of the tone's peak. The start of the edge,
// whatever the edge's shape.
constexpr double kOnsetFraction = 0.01;
// How far back from the half-level rise an edge may start.
constexpr double kLongestEdgeSeconds = 0.03;
// The longest wait between keys the benchmark makes.
constexpr double kLongestWaitSeconds = 1.5;
// Silence this long (below kSilentLevel) parts the recording into
// stretches that are searched for tones one by one.
constexpr double kStretchGapSeconds = 0.3;
constexpr float kSilentLevel = 1e-4f;
// The span of growths, either side of a sample, its wall time is fitted on.
constexpr double kClockFitSeconds = 1;
// Longer than any silence within a text: the silence that follows a stop.
constexpr double kStopSilenceSeconds = 0.6;

struct Growth {
  double seconds;
  double samples;
};

std::vector<Growth> ReadGrowths(const char* path) {
  std::vector<Growth> growths;
  std::ifstream file(path);
  double seconds = 0;
  long long bytes = 0;
  while (file >> seconds >> bytes) {
    if (bytes > 0) {
      growths.push_back({seconds, static_cast<double>(bytes) / sizeof(float)});
    }
  }
  return growths;
}

struct KeySend {
  std::string label;
  double before_s;
  double after_s;
};

std::vector<KeySend> ReadKeys(const char* path) {
  std::vector<KeySend> keys;
  std::ifstream file(path);
  KeySend key;
  while (file >> key.label >> key.before_s >> key.after_s) {
    keys.push_back(key);
  }
  std::sort(keys.begin(), keys.end(),
            [](const KeySend& a, const KeySend& b) { return a.after_s < b.after_s; });
  return keys;
}

double Percentile(std::vector<double> values, double fraction) {
  std::sort(values.begin(), values.end());
  const auto at = static_cast<std::size_t>(std::lround(fraction * static_cast<double>(values.size() - 1)));
  return values[at];
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The recording's clock: wall time at any sample. The sink's sample count
// runs a little fast or slow against the wall clock (its block times are
// rounded), so the line is fitted locally: the earliest (stamp - samples /
// rate) among the growths within a second of the sample.
class RecordingClock {
 public:
  RecordingClock(std::vector<Growth> growths, int rate_hz)
      : growths_(std::move(growths)), rate_hz_(rate_hz) {}

  double WallSeconds(double sample) const { return sample / rate_hz_ + EarliestOffsetNear(sample); }

  // The sample heard at a wall time: WallSeconds inverted, the line's
  // offset taken near the answer.
  double SampleAt(double wall_seconds) const {
    double sample = (wall_seconds - EarliestOffsetNear(growths_.back().samples)) * rate_hz_;
    for (int round = 0; round < 2; ++round) {
      sample = (wall_seconds - EarliestOffsetNear(sample)) * rate_hz_;
    }
    return sample;
  }

  // How long after the fitted line each growth came: the delivery delay.
  std::vector<double> LagsMs() const {
    std::vector<double> lags;
    for (const Growth& growth : growths_) {
      lags.push_back((growth.seconds - WallSeconds(growth.samples)) * 1000);
    }
    return lags;
  }

  // How far the line moved from the first growth to the last.
  double DriftMs() const {
    return (EarliestOffsetNear(growths_.back().samples) - EarliestOffsetNear(growths_.front().samples)) *
           1000;
  }

  std::size_t size() const { return growths_.size(); }

 private:
  double EarliestOffsetNear(double sample) const {
    const double span = kClockFitSeconds * rate_hz_;
    auto from = std::lower_bound(growths_.begin(), growths_.end(), sample - span,
                                 [](const Growth& g, double s) { return g.samples < s; });
    const auto to = std::upper_bound(growths_.begin(), growths_.end(), sample + span,
                                     [](double s, const Growth& g) { return s < g.samples; });
    if (from == to) {  // no growth near: the nearest one before
      from = to == growths_.begin() ? to : to - 1;
      return from->seconds - from->samples / rate_hz_;
    }
    double earliest = from->seconds - from->samples / rate_hz_;
    for (auto g = from; g != to; ++g) {
      earliest = std::min(earliest, g->seconds - g->samples / rate_hz_);
    }
    return earliest;
  }

  std::vector<Growth> growths_;  // in the order written: samples increasing
  int rate_hz_;
};

// Every tone, found stretch by stretch: FindTones takes its level from the
// whole recording it is given, and the two programs play at different
// levels, so each stretch of sound between long silences is searched on
// its own.
std::vector<HeardTone> TonesByStretch(const std::vector<float>& samples, int rate_hz, double tone_hz) {
  const auto quiet_run = static_cast<std::size_t>(kStretchGapSeconds * rate_hz);
  std::vector<HeardTone> tones;
  std::size_t i = 0;
  while (i < samples.size()) {
    while (i < samples.size() && std::fabs(samples[i]) < kSilentLevel) {
      ++i;
    }
    if (i == samples.size()) {
      break;
    }
    const std::size_t from = i > quiet_run / 2 ? i - quiet_run / 2 : 0;
    std::size_t quiet = 0;
    while (i < samples.size() && quiet < quiet_run) {
      quiet = std::fabs(samples[i]) < kSilentLevel ? quiet + 1 : 0;
      ++i;
    }
    const std::span<const float> stretch(samples.data() + from, i - from);
    const double offset_s = static_cast<double>(from) / rate_hz;
    for (HeardTone tone : FindTones(stretch, rate_hz, tone_hz)) {
      tone.rise_s += offset_s;
      tone.fall_s += offset_s;
      tones.push_back(tone);
    }
  }
  return tones;
}

// Seconds from sample 0 to the first sample of each tone.
std::vector<double> ToneOnsets(const std::vector<float>& samples, int rate_hz, double tone_hz) {
  std::vector<double> onsets;
  const auto back = static_cast<std::size_t>(kLongestEdgeSeconds * rate_hz);
  for (const HeardTone& tone : TonesByStretch(samples, rate_hz, tone_hz)) {
    const auto rise = static_cast<std::size_t>(tone.rise_s * rate_hz);
    const auto fall = std::min(samples.size(), static_cast<std::size_t>(tone.fall_s * rate_hz));
    float peak = 0;
    for (std::size_t i = rise; i < fall; ++i) {
      peak = std::max(peak, std::fabs(samples[i]));
    }
    std::size_t first = rise;
    const std::size_t from = rise > back ? rise - back : 0;
    for (std::size_t i = from; i <= rise; ++i) {
      if (std::fabs(samples[i]) > kOnsetFraction * peak) {
        first = i;
        break;
      }
    }
    onsets.push_back(static_cast<double>(first) / rate_hz);
  }
  return onsets;
}

// Seconds from sample 0 to the end of the sound going on at `from` or
// following it before a long silence: `from` itself when all is quiet.
double SoundEndAfter(const std::vector<float>& samples, int rate_hz, std::size_t from) {
  const auto quiet_run = static_cast<std::size_t>(kStopSilenceSeconds * rate_hz);
  std::size_t quiet = 0;
  std::size_t i = from;
  for (; i < samples.size() && quiet < quiet_run; ++i) {
    quiet = std::fabs(samples[i]) < kSilentLevel ? quiet + 1 : 0;
  }
  return static_cast<double>(i - quiet) / rate_hz;
}

struct LabelFigures {
  std::vector<double> latencies_ms;
  std::vector<double> send_ms;  // how long each send took: the key moment's uncertainty
  int unheard = 0;
};

int Run(int argc, char** argv) {
  bool each = false;
  bool stops = false;
  bool bad_option = argc < 6;
  for (int a = 6; a < argc; ++a) {
    each = each || std::strcmp(argv[a], "--each") == 0;
    stops = stops || std::strcmp(argv[a], "--stops") == 0;
    bad_option = bad_option || (std::strcmp(argv[a], "--each") != 0 && std::strcmp(argv[a], "--stops") != 0);
  }
  if (bad_option) {
    std::fprintf(
        stderr,
        "usage: key_latency_report RECORDING RATE_HZ TONE_HZ GROWTH_LOG KEY_LOG [--each] [--stops]\n");
    return 64;
  }
  const std::vector<float> samples = ReadRawSamples(argv[1]);
  const int rate_hz = std::atoi(argv[2]);
  const double tone_hz = std::atof(argv[3]);
  const std::vector<Growth> growths = ReadGrowths(argv[4]);
  const std::vector<KeySend> keys = ReadKeys(argv[5]);
  if (samples.empty() || rate_hz <= 0 || tone_hz <= 0 || growths.size() < 3 || keys.empty()) {
    std::fprintf(stderr, "key_latency_report: no recording, growth log or keys, or bad rate or pitch\n");
    return 64;
  }

  const RecordingClock clock(growths, rate_hz);
  std::vector<double> onsets_s = ToneOnsets(samples, rate_hz, tone_hz);
  for (double& onset : onsets_s) {
    onset = clock.WallSeconds(onset * rate_hz);
  }

  std::vector<std::string> order;
  std::map<std::string, LabelFigures> figures;
  for (std::size_t k = 0; k < keys.size(); ++k) {
    const KeySend& key = keys[k];
    if (figures.find(key.label) == figures.end()) {
      order.push_back(key.label);
    }
    LabelFigures& mine = figures[key.label];
    mine.send_ms.push_back((key.after_s - key.before_s) * 1000);
    if (stops) {
      const double at = std::max(0.0, clock.SampleAt(key.after_s));
      const auto from = std::min(samples.size(), static_cast<std::size_t>(at));
      const double end_s = clock.WallSeconds(SoundEndAfter(samples, rate_hz, from) * rate_hz);
      mine.latencies_ms.push_back(std::max(0.0, end_s - key.after_s) * 1000);
      if (each) {
        std::printf("%s stop at %.6f: sound ends %.2f ms later\n", key.label.c_str(), key.after_s,
                    mine.latencies_ms.back());
      }
      continue;
    }
    // The key's tone is the first to start once the send has begun (the
    // program may have the key, and sound it, before the send returns),
    // before the next send and within the longest wait between keys. Its
    // latency counts from the send's return, so it may come out below 0.
    double until = key.after_s + kLongestWaitSeconds;
    if (k + 1 < keys.size()) {
      until = std::min(until, keys[k + 1].before_s);
    }
    const auto onset = std::lower_bound(onsets_s.begin(), onsets_s.end(), key.before_s);
    if (onset == onsets_s.end() || *onset >= until) {
      ++mine.unheard;
      if (each) {
        std::printf("%s key at %.6f: no tone\n", key.label.c_str(), key.after_s);
      }
      continue;
    }
    mine.latencies_ms.push_back((*onset - key.after_s) * 1000);
    if (each) {
      std::printf("%s key at %.6f: %.2f ms\n", key.label.c_str(), key.after_s, mine.latencies_ms.back());
    }
  }

  const std::vector<double> lags_ms = clock.LagsMs();
  std::printf(
      "recording: %.1f s, %zu tones; clock from %zu deliveries, each within median %.2f ms, 99%% "
      "%.2f ms of the fitted line; the line drifts %.2f ms from first to last\n",
      static_cast<double>(samples.size()) / rate_hz, onsets_s.size(), clock.size(), Median(lags_ms),
      Percentile(lags_ms, 0.99), clock.DriftMs());
  for (const std::string& label : order) {
    const LabelFigures& mine = figures[label];
    if (stops) {
      std::printf("%s: %zu stops", label.c_str(), mine.latencies_ms.size());
    } else {
      std::printf("%s: %zu keys heard, %d unheard", label.c_str(), mine.latencies_ms.size(), mine.unheard);
    }
    if (!mine.latencies_ms.empty()) {
      const std::vector<double>& l = mine.latencies_ms;
      double sum = 0;
      for (double value : l) {
        sum += value;
      }
      std::printf(
          stops ? "; stop to the end of the sound: median %.1f ms, mean %.1f ms, best %.1f ms, worst %.1f ms"
                : "; key to first sample: median %.1f ms, mean %.1f ms, best %.1f ms, worst %.1f ms",
          Median(l), sum / static_cast<double>(l.size()), *std::min_element(l.begin(), l.end()),
          *std::max_element(l.begin(), l.end()));
    }
    std::printf("; send took median %.1f ms\n", Median(mine.send_ms));
  }
  return 0;
}

}  // namespace
}  // namespace tonelark

int main(int argc, char** argv) { return tonelark::Run(argc, argv); }
