// How exactly a recording of the real sound path keeps time, for the
// program's own Speaker and for a peer sender playing the same text: finds
// every tone in the recording and compares every edge with an ideal, in
// samples. Run by bench/real_path_timing.sh, which makes the recordings.
//
//   real_path_timing text SECONDS SEED SPEED_WPM
//       prints random five-character groups (letters and digits) that the
//       program keys at SPEED_WPM in at least SECONDS
//   real_path_timing measure PROGRAM RECORDING RATE_HZ TONE_HZ SPEED_WPM TEXT_FILE
//       PROGRAM is "tonelark" (ideal: what its Keyer is asked to send) or
//       "cw" (ideal: the common standard, a dit of 1.2 s / wpm, gaps of 1, 3
//       and 7 dits). Prints the figures; lines starting "| " are rows of the
//       results table, lines starting "- " notes under it.
//
// Two ideals for each recording, each aligned at the first rise:
//   nominal  the documented timing as heard: every tone between its
//            half-level crossings for its documented length, nothing
//            added for an edge;
//   fitted   every kind of tone and silence (dit, dah, element gap,
//            character gap, word gap) at its own length as measured, and
//            the edge as measured.
// A measured length is the mean of those within two samples of their
// median, leaving out broken tones. Tonelark centres its edges on the
// keyed instants, so it is heard at its nominal lengths. A sender whose
// edges lie inside its tones is heard shorter than keyed by its edge, and
// its silences longer by as much: that edge is measured (half the
// difference between a dit's element gap and the dit).
//
// Exit status 0 when measured, 1 when the elements heard do not match the
// text, 64 for bad arguments or input.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/code_table.h"
#include "engine/timing.h"
#include "harness/recording_analysis.h"
#include "platform/pc.h"

namespace tonelark {
namespace {

constexpr std::string_view kGroupSigns = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr int kGroupLength = 5;
// A silence inside a tone shorter than this many dits is a break in the
// tone (a dropout), not a gap between elements.
constexpr double kBreakDits = 0.25;
// How far from the median, in samples, a length may stand and still be
// averaged into a measured length: edges rounded to the sample leave lengths
// one sample apart.
constexpr double kCentralSamples = 2;

double OwnDitSeconds(float speed_wpm) { return DitTicksForSpeed(speed_wpm) / Speaker::kTicksPerSecond; }

double StandardDitSeconds(double speed_wpm) { return 1.2 / speed_wpm; }

std::vector<KeyedElement> Scaled(std::vector<KeyedElement> elements, double dit_s) {
  for (KeyedElement& element : elements) {
    element.tone_s *= dit_s;
    element.silence_s *= dit_s;
  }
  return elements;
}

double KeyedSeconds(const std::vector<KeyedElement>& elements) {
  double total = 0;
  for (const KeyedElement& element : elements) {
    total += element.tone_s + element.silence_s;
  }
  return total;
}

std::string GroupText(double seconds, unsigned seed, const CodeTables& tables, double dit_s) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<std::size_t> pick(0, kGroupSigns.size() - 1);
  std::string text;
  while (KeyedSeconds(KeyedElements(text, tables, dit_s)) < seconds) {
    if (!text.empty()) {
      text += ' ';
    }
    for (int i = 0; i < kGroupLength; ++i) {
      text += kGroupSigns[pick(random)];
    }
  }
  return text;
}

// The common standard, in dits: a dit 1, a dah 3, 1 between elements, 3
// between characters, 7 between words.
std::vector<KeyedElement> StandardElements(std::string_view text, const CodeTables& tables) {
  std::vector<KeyedElement> elements;
  for (char ch : text) {
    const std::optional<int> entry = ch == ' ' ? std::nullopt : tables.FindCode(std::string(1, ch));
    if (entry) {
      for (char digit : tables.codePatterns(*entry)) {
        elements.push_back({static_cast<double>(digit - '0'), 1});
      }
      elements.back().silence_s = 3;
    } else if (!elements.empty()) {
      elements.back().silence_s += 4;
    }
  }
  return elements;
}

// The tones heard, those broken by a dropout joined up again (and marked
// unsteady).
struct JoinedTones {
  std::vector<HeardTone> tones;
  std::vector<bool> broken;  // for each tone: joined from pieces
  int broken_count = 0;
};

// Joins tones parted by less than `gap_s` of silence.
JoinedTones JoinBrokenTones(const std::vector<HeardTone>& heard, double gap_s) {
  JoinedTones joined;
  for (const HeardTone& tone : heard) {
    if (!joined.tones.empty() && tone.rise_s - joined.tones.back().fall_s < gap_s) {
      joined.tones.back().fall_s = tone.fall_s;
      joined.tones.back().steady = false;
      if (!joined.broken.back()) {
        joined.broken.back() = true;
        ++joined.broken_count;
      }
    } else {
      joined.tones.push_back(tone);
      joined.broken.push_back(false);
    }
  }
  return joined;
}

double Median(std::vector<double> values) {
  if (values.empty()) {
    return 0;
  }
  const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  return *middle;
}

// The mean of the values within `window` of their median: as robust as the
// median against an outlier, and not held to whole samples as a median of
// lengths between rounded edges is.
double CentralMean(const std::vector<double>& values, double window) {
  const double median = Median(values);
  double sum = 0;
  int count = 0;
  for (double value : values) {
    if (std::fabs(value - median) <= window) {
      sum += value;
      ++count;
    }
  }
  return count > 0 ? sum / count : median;
}

double HeardLength(const HeardTone& tone) { return tone.fall_s - tone.rise_s; }

// How much shorter a tone is heard than keyed: half the central mean of the
// difference between a one-dit element gap and the one-dit tone before it,
// which any dit length leaves alike.
double MeasuredEdgeSeconds(const std::vector<HeardTone>& heard, const std::vector<KeyedElement>& units,
                           double window_s) {
  std::vector<double> differences;
  for (std::size_t i = 0; i + 1 < heard.size(); ++i) {
    if (units[i].tone_s == 1 && units[i].silence_s == 1 && heard[i].steady) {
      differences.push_back((heard[i + 1].rise_s - heard[i].fall_s) - HeardLength(heard[i]));
    }
  }
  return CentralMean(differences, 2 * window_s) / 2;
}

// Every kind of tone and of silence (by its length in dits) at the central
// mean of its heard lengths, with the edge given back; broken tones left out.
struct KindFit {
  std::map<double, double> tone_s;     // dits -> seconds
  std::map<double, double> silence_s;  // likewise
};

KindFit FitKinds(const std::vector<HeardTone>& heard, const std::vector<KeyedElement>& units, double edge_s,
                 double window_s) {
  std::map<double, std::vector<double>> tones;
  std::map<double, std::vector<double>> silences;
  for (std::size_t i = 0; i < heard.size(); ++i) {
    if (heard[i].steady) {
      tones[units[i].tone_s].push_back(HeardLength(heard[i]) + edge_s);
    }
    if (i + 1 < heard.size()) {
      silences[units[i].silence_s].push_back(heard[i + 1].rise_s - heard[i].fall_s - edge_s);
    }
  }
  KindFit fit;
  for (auto& [dits, lengths] : tones) {
    fit.tone_s[dits] = CentralMean(lengths, window_s);
  }
  for (auto& [dits, lengths] : silences) {
    fit.silence_s[dits] = CentralMean(lengths, window_s);
  }
  return fit;
}

// The length of `dits` as measured, or in proportion to the measured dit
// for a kind never heard whole (the last silence, or a kind whose every tone
// broke).
double KindLength(const std::map<double, double>& kinds, double dits, double dit_s) {
  const auto kind = kinds.find(dits);
  return kind != kinds.end() ? kind->second : dits * dit_s;
}

std::vector<KeyedElement> ByKind(const std::vector<KeyedElement>& units, const KindFit& fit) {
  const double dit_s = fit.tone_s.at(1);
  std::vector<KeyedElement> elements;
  for (const KeyedElement& unit : units) {
    elements.push_back(
        {KindLength(fit.tone_s, unit.tone_s, dit_s), KindLength(fit.silence_s, unit.silence_s, dit_s)});
  }
  return elements;
}

// Where the edge error jumps between one edge and the next: a dropout, or a
// length off its kind.
struct ErrorStep {
  double at_s = 0;  // the later edge, from the first rise
  double size_s = 0;
};

struct Figures {
  std::string ideal;
  double dit_s = 0;
  double edge_s = 0;
  double worst_tone_s = 0;       // largest |heard - ideal| tone length
  double worst_silence_s = 0;    // likewise for the silences
  double worst_edge_s = 0;       // largest |heard - ideal| edge time from the first rise
  double drift_s = 0;            // the last fall, heard - ideal, from the first rise
  std::vector<ErrorStep> steps;  // larger than kCentralSamples
};

Figures Measure(std::string ideal, const std::vector<HeardTone>& heard,
                const std::vector<KeyedElement>& keyed, double dit_s, double edge_s, double tone_hz,
                double step_s) {
  Figures figures;
  figures.ideal = std::move(ideal);
  figures.dit_s = dit_s;
  figures.edge_s = edge_s;
  const SoundReport report = CompareWithKeyed(heard, keyed, edge_s, tone_hz);
  figures.worst_tone_s = report.worst_tone_error_s;
  figures.worst_silence_s = report.worst_silence_error_s;
  figures.drift_s = report.total_error_s;
  // Heard edges stand half an edge inside the keyed ones.
  double start = 0;
  double last_error = 0;
  auto add = [&](double at_s, double error) {
    figures.worst_edge_s = std::max(figures.worst_edge_s, std::fabs(error));
    if (std::fabs(error - last_error) > step_s) {
      figures.steps.push_back({at_s, error - last_error});
    }
    last_error = error;
  };
  for (std::size_t i = 0; i < heard.size(); ++i) {
    const double rise_s = heard[i].rise_s - heard[0].rise_s;
    const double fall_s = heard[i].fall_s - heard[0].rise_s;
    add(rise_s, rise_s - start);
    add(fall_s, fall_s + edge_s - (start + keyed[i].tone_s));
    start += keyed[i].tone_s + keyed[i].silence_s;
  }
  return figures;
}

std::string ReadText(const char* path) {
  std::ifstream file(path);
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
    text.pop_back();
  }
  return text;
}

// Where heard and keyed first part (a tone or silence off by more than a
// dit), for a recording whose count does not match.
void PrintFirstMismatch(const std::vector<HeardTone>& heard, const std::vector<KeyedElement>& keyed,
                        double dit_s, double edge_s) {
  const std::size_t n = std::min(heard.size(), keyed.size());
  for (std::size_t i = 0; i < n; ++i) {
    const double tone = HeardLength(heard[i]) + edge_s;
    const double silence = i + 1 < heard.size() ? heard[i + 1].rise_s - heard[i].fall_s - edge_s : 0;
    if (std::fabs(tone - keyed[i].tone_s) > dit_s ||
        (i + 1 < n && std::fabs(silence - keyed[i].silence_s) > dit_s)) {
      std::printf(
          "first mismatch at element %zu (%.3f s): heard tone %.2f ms, silence %.2f ms; keyed %.2f ms, %.2f "
          "ms\n",
          i + 1, heard[i].rise_s, tone * 1000, silence * 1000, keyed[i].tone_s * 1000,
          keyed[i].silence_s * 1000);
      return;
    }
  }
}

std::string SamplesAndMs(double seconds, int rate_hz) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f (%.3f ms)", seconds * rate_hz, seconds * 1000);
  return text;
}

void PrintRow(const std::string& program, const Figures& f, std::size_t found, std::size_t keyed, int broken,
              int rate_hz) {
  std::printf("| %s | %s | %.4f | %zu of %zu | %d | %s | %s | %s | %s |\n", program.c_str(), f.ideal.c_str(),
              f.dit_s * 1000, found, keyed, broken, SamplesAndMs(f.worst_tone_s, rate_hz).c_str(),
              SamplesAndMs(f.worst_silence_s, rate_hz).c_str(), SamplesAndMs(f.worst_edge_s, rate_hz).c_str(),
              SamplesAndMs(f.drift_s, rate_hz).c_str());
}

// The kinds' lengths in measured dits: "tones 1.0000 3.0000, silences 1.0000 4.0000 7.0000 dits".
std::string Proportions(const KindFit& fit) {
  const double dit = fit.tone_s.at(1);
  std::string text = "tones";
  char part[32];
  for (const auto& [dits, seconds] : fit.tone_s) {
    std::snprintf(part, sizeof part, " %.4f", seconds / dit);
    text += part;
  }
  text += ", silences";
  for (const auto& [dits, seconds] : fit.silence_s) {
    std::snprintf(part, sizeof part, " %.4f", seconds / dit);
    text += part;
  }
  return text + " dits";
}

// The kinds whose measured length is more than `window_s` off the nominal
// `dits` times `dit_s`: "silence of 7 dits: 10.0000 dits".
std::string OffNominal(const KindFit& fit, double dit_s, double window_s) {
  std::string text;
  char part[64];
  auto check = [&](const char* what, const std::map<double, double>& kinds) {
    for (const auto& [dits, seconds] : kinds) {
      if (std::fabs(seconds - dits * dit_s) > window_s) {
        std::snprintf(part, sizeof part, "%s%s of %g dits: %.4f dits", text.empty() ? "" : "; ", what, dits,
                      seconds / dit_s);
        text += part;
      }
    }
  };
  check("tone", fit.tone_s);
  check("silence", fit.silence_s);
  return text.empty() ? "none" : text;
}

// The first few steps of the edge error: "at 2.108 s +24.00, ...".
std::string StepList(const std::vector<ErrorStep>& steps, int rate_hz) {
  constexpr std::size_t kListed = 8;
  std::string text;
  char part[64];
  double total = 0;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    total += steps[i].size_s;
    if (i < kListed) {
      std::snprintf(part, sizeof part, "%sat %.3f s %+.2f", i == 0 ? "" : ", ", steps[i].at_s,
                    steps[i].size_s * rate_hz);
      text += part;
    }
  }
  if (steps.size() > kListed) {
    text += ", ...";
  }
  std::snprintf(part, sizeof part, "%zu steps, %+.2f samples in all", steps.size(), total * rate_hz);
  return steps.empty() ? "none" : std::string(part) + ": " + text;
}

int MeasureRecording(int argc, char** argv) {
  if (argc != 8) {
    std::fprintf(stderr,
                 "usage: real_path_timing measure PROGRAM RECORDING RATE_HZ TONE_HZ SPEED_WPM TEXT_FILE\n");
    return 64;
  }
  const std::string program = argv[2];
  const std::vector<float> samples = ReadRawSamples(argv[3]);
  const int rate_hz = std::atoi(argv[4]);
  const double tone_hz = std::atof(argv[5]);
  const float speed_wpm = std::strtof(argv[6], nullptr);
  const std::string text = ReadText(argv[7]);
  const bool own = program.rfind("tonelark", 0) == 0;  // "tonelark", or "tonelark at 5 wpm"
  if ((!own && program != "cw") || samples.empty() || rate_hz <= 0 || tone_hz <= 0 || speed_wpm <= 0 ||
      text.empty()) {
    std::fprintf(stderr,
                 "real_path_timing: unknown program, no recording or text, or bad rate, pitch or speed\n");
    return 64;
  }

  CodeTables tables;
  const std::vector<KeyedElement> units =
      own ? KeyedElements(text, tables, 1) : StandardElements(text, tables);
  const double nominal_dit_s = own ? OwnDitSeconds(speed_wpm) : StandardDitSeconds(speed_wpm);

  const std::vector<HeardTone> found = FindTones(samples, rate_hz, tone_hz);
  const JoinedTones joined = JoinBrokenTones(found, kBreakDits * nominal_dit_s);
  const std::vector<HeardTone>& heard = joined.tones;
  const int broken = joined.broken_count;
  int unsteady = 0;  // not holding their level, broken ones aside
  double lowest_hz = heard.empty() ? 0 : heard.front().hz;
  double highest_hz = lowest_hz;
  for (std::size_t i = 0; i < heard.size(); ++i) {
    unsteady += heard[i].steady || joined.broken[i] ? 0 : 1;
    lowest_hz = std::min(lowest_hz, heard[i].hz);
    highest_hz = std::max(highest_hz, heard[i].hz);
  }
  std::printf(
      "%s: recording %.2f s at %d Hz; %zu elements keyed; %zu tones found, making %zu elements, %d of them "
      "broken by dropouts; %d other tones not holding their level; pitch %.3f to %.3f Hz\n",
      program.c_str(), static_cast<double>(samples.size()) / rate_hz, rate_hz, units.size(), found.size(),
      heard.size(), broken, unsteady, lowest_hz, highest_hz);

  const double window_s = kCentralSamples / rate_hz;
  const double measured_edge_s =
      heard.size() == units.size() ? MeasuredEdgeSeconds(heard, units, window_s) : 0;
  // The nominal ideal is heard timing: no edge given back to anyone.
  const double nominal_edge_s = 0;
  if (heard.size() != units.size()) {
    PrintFirstMismatch(heard, Scaled(units, nominal_dit_s), nominal_dit_s, nominal_edge_s);
    std::printf("| %s | nominal | %.4f | %zu of %zu | %d | n/a | n/a | n/a | n/a |\n", program.c_str(),
                nominal_dit_s * 1000, heard.size(), units.size(), broken);
    return 1;
  }

  const KindFit kinds = FitKinds(heard, units, measured_edge_s, window_s);
  if (!kinds.tone_s.contains(1)) {
    std::printf("%s: the text has no dit to fit the timing by\n", program.c_str());
    return 1;
  }
  const double fitted_dit_s = kinds.tone_s.at(1);
  const Figures rows[] = {
      Measure("nominal", heard, Scaled(units, nominal_dit_s), nominal_dit_s, nominal_edge_s, tone_hz,
              window_s),
      Measure("fitted", heard, ByKind(units, kinds), fitted_dit_s, measured_edge_s, tone_hz, window_s),
  };
  for (const Figures& row : rows) {
    std::printf(
        "%s against the %s ideal (dit %.4f ms, edge %.2f samples), in samples: largest tone error %s, "
        "silence %s, edge %s; drift at the end %s\n",
        program.c_str(), row.ideal.c_str(), row.dit_s * 1000, row.edge_s * rate_hz,
        SamplesAndMs(row.worst_tone_s, rate_hz).c_str(), SamplesAndMs(row.worst_silence_s, rate_hz).c_str(),
        SamplesAndMs(row.worst_edge_s, rate_hz).c_str(), SamplesAndMs(row.drift_s, rate_hz).c_str());
  }
  for (const Figures& row : rows) {
    PrintRow(program, row, heard.size(), units.size(), broken, rate_hz);
  }
  const std::string known_edge = own ? " (0 expected: the edges are centred on the keyed instants)" : "";
  std::printf(
      "- %s, measured: dit %.4f ms (nominal %.4f ms), edge %.2f samples%s; %s (off the nominal: %s); pitch "
      "%.3f to %.3f Hz; %d tones not holding their level, broken ones aside\n",
      program.c_str(), fitted_dit_s * 1000, nominal_dit_s * 1000, measured_edge_s * rate_hz,
      known_edge.c_str(), Proportions(kinds).c_str(), OffNominal(kinds, nominal_dit_s, window_s).c_str(),
      lowest_hz, highest_hz, unsteady);
  std::printf(
      "- %s, steps of over %g samples in the edge error against the fitted ideal (seconds from the first "
      "rise, samples): %s\n",
      program.c_str(), kCentralSamples, StepList(rows[1].steps, rate_hz).c_str());
  return 0;
}

int PrintGroupText(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: real_path_timing text SECONDS SEED SPEED_WPM\n");
    return 64;
  }
  const double seconds = std::atof(argv[2]);
  const auto seed = static_cast<unsigned>(std::strtoul(argv[3], nullptr, 10));
  const float speed_wpm = std::strtof(argv[4], nullptr);
  if (!(seconds > 0 && speed_wpm > 0)) {
    std::fprintf(stderr, "real_path_timing: bad length or speed\n");
    return 64;
  }
  CodeTables tables;
  std::printf("%s\n", GroupText(seconds, seed, tables, OwnDitSeconds(speed_wpm)).c_str());
  return 0;
}

int Run(int argc, char** argv) {
  const std::string_view command = argc > 1 ? argv[1] : "";
  if (command == "text") {
    return PrintGroupText(argc, argv);
  }
  if (command == "measure") {
    return MeasureRecording(argc, argv);
  }
  std::fprintf(stderr,
               "usage: real_path_timing text SECONDS SEED SPEED_WPM | measure PROGRAM RECORDING ...\n");
  return 64;
}

}  // namespace
}  // namespace tonelark

int main(int argc, char** argv) { return tonelark::Run(argc, argv); }
