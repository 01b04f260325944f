// How exact and how cheap the sound path is: keys random five-character
// groups at 20 wpm through the scheduler and synthesiser, finds where every
// element is heard in the rendered signal (its half-level points) and
// compares that with the exact times, and measures the CPU time the engine
// takes per second of sound.
//
//   tone_engine [RESULTS.md]
//
// Two runs: ten minutes rendered as fast as possible (the callback driven by
// the waits, as in the tests), and a stretch in real time with the callback
// on its own thread and the program sleeping through a real Clock.
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "harness/half_level.h"
#include "platform/audio/offline_clock.h"
#include "platform/audio/tone_scheduler.h"
#include "platform/audio/tone_stream.h"

namespace tonelark {
namespace {

constexpr int kRate = 48000;
constexpr std::size_t kChunk = 256;
constexpr int kHz = 700;
const double kDit = 20.55f / 20 * 0.91f;  // 20 wpm, in float as the trainer has it

constexpr std::string_view kSigns = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr std::string_view kPatterns[] = {
    ".-",   "-...", "-.-.",  "-..",   ".",     "..-.",  "--.",   "....",  "..",    ".---",  "-.-",   ".-..",
    "--",   "-.",   "---",   ".--.",  "--.-",  ".-.",   "...",   "-",     "..-",   "...-",  ".--",   "-..-",
    "-.--", "--..", "-----", ".----", "..---", "...--", "....-", ".....", "-....", "--...", "---..", "----.",
};

double CpuSeconds(clockid_t which) {
  timespec t{};
  clock_gettime(which, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// A tone as keyed, in exact ticks from the first one's start.
struct TickSpan {
  long double start;
  long double end;
};

// Keys random groups until `seconds` of sound are scheduled; 1 dit between
// elements, 3 between characters, 7 between groups.
std::vector<TickSpan> KeyGroups(Speaker& speaker, double seconds, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<std::size_t> pick(0, kSigns.size() - 1);
  std::vector<TickSpan> tones;
  long double now = 0;
  while (now < seconds * Speaker::kTicksPerSecond) {
    for (int c = 0; c < 5; ++c) {
      const std::string_view pattern = kPatterns[pick(random)];
      for (std::size_t i = 0; i < pattern.size(); ++i) {
        const double length = pattern[i] == '.' ? kDit : 3 * kDit;
        speaker.Tone(kHz, length);
        tones.push_back({now, now + length});
        now += length;
        const double gap = i + 1 < pattern.size() ? kDit : (c < 4 ? 3 : 7) * kDit;
        speaker.Tone(0, gap);
        now += gap;
      }
    }
  }
  return tones;
}

// The pitch keyed throughout, for reading the edges back.
HalfLevelReader EdgeReader() {
  return HalfLevelReader(kRate, [](std::int64_t) { return kHz; });
}

struct Accuracy {
  std::size_t tones_expected = 0;
  std::size_t tones_found = 0;
  std::size_t faults = 0;       // sounds that jump in, or stray from full level
  double worst_edge_error = 0;  // samples, heard half-level point against the keyed sample
  double end_drift = 0;         // samples, the last fall against its keyed sample
};

// Every edge as heard (its half-level point) against the sample its exact
// time was keyed on.
Accuracy Compare(const std::vector<TickSpan>& tones, const HalfLevelReader& reader, long double first_start) {
  Accuracy result;
  const std::vector<HeardSpan>& heard = reader.spans();
  result.tones_expected = tones.size();
  result.tones_found = heard.size();
  result.faults = reader.faults().size();
  const std::size_t n = std::min(result.tones_expected, result.tones_found);
  auto keyed = [&](long double ticks) {
    return static_cast<double>(
        std::llround(first_start + ticks * kRate / static_cast<long double>(Speaker::kTicksPerSecond)));
  };
  for (std::size_t k = 0; k < n; ++k) {
    const double start_error = heard[k].rise - keyed(tones[k].start);
    const double end_error = heard[k].fall - keyed(tones[k].end);
    result.worst_edge_error =
        std::max({result.worst_edge_error, std::fabs(start_error), std::fabs(end_error)});
    result.end_drift = end_error;
  }
  return result;
}

// Where a tone after idle is keyed: the start lead and half an edge past
// the position.
long double FirstStart(std::int64_t position) {
  return position + ToneLeads{}.start_lead_seconds * kRate +
         static_cast<double>(ToneSynth::LeadSamples(kRate));
}

struct OfflineFigures {
  double seconds = 0;
  Accuracy accuracy;
  double cpu_fraction = 0;  // of one core, per second of sound
};

OfflineFigures RunOffline(double seconds) {
  OfflineFigures figures;
  figures.seconds = seconds;
  {
    ToneStream stream(kRate);
    HalfLevelReader reader = EdgeReader();
    OfflineClock clock(stream, {kChunk}, [&](std::int64_t first, const float* data, std::size_t count) {
      reader.Feed(first, data, count);
    });
    ToneScheduler speaker(clock, stream, &stream.queue());
    const long double first_start = FirstStart(stream.RenderedSamples());
    const std::vector<TickSpan> tones = KeyGroups(speaker, seconds, 1);
    clock.SleepUntil(speaker.schedule_end_samples() / kRate + 0.1);
    figures.accuracy = Compare(tones, reader, first_start);
  }
  {
    // The same again with nothing but the engine, for its cost.
    ToneStream stream(kRate);
    OfflineClock clock(stream, {kChunk}, nullptr);
    ToneScheduler speaker(clock, stream, &stream.queue());
    const double cpu_start = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    KeyGroups(speaker, seconds, 1);
    clock.SleepUntil(speaker.schedule_end_samples() / kRate + 0.1);
    figures.cpu_fraction = (CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpu_start) / clock.Now();
  }
  return figures;
}

// Time as the program sees it on a real PC.
class SteadyClock : public Clock {
 public:
  double Now() const override {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  }
  double SecondsSinceMidnight() const override { return Now(); }
  void SleepUntil(double deadline) override {
    std::this_thread::sleep_until(start_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                               std::chrono::duration<double>(deadline)));
  }
  std::chrono::steady_clock::time_point At(double seconds) const {
    return start_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                        std::chrono::duration<double>(seconds));
  }

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

struct RealTimeFigures {
  double seconds = 0;
  Accuracy accuracy;
  // Of one core, per second of sound: the program thread (scheduler and
  // waits), the callback thread (synthesiser), and the floor this machine
  // sets, a bare thread waking once per chunk and doing nothing.
  double program_cpu = 0;
  double callback_cpu = 0;
  double wakeup_floor_cpu = 0;
};

RealTimeFigures RunRealTime(double seconds) {
  RealTimeFigures figures;
  SteadyClock clock;
  ToneStream stream(kRate);
  HalfLevelReader reader = EdgeReader();
  std::atomic<bool> stop{false};
  double callback_cpu_seconds = 0;
  // A device asking for each chunk when its first sample is due.
  std::thread callback([&] {
    std::vector<float> buffer(kChunk);
    const double cpu_start = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    while (!stop.load()) {
      const std::int64_t first = stream.RenderedSamples();
      std::this_thread::sleep_until(clock.At(static_cast<double>(first) / kRate));
      stream.Render(buffer.data(), buffer.size());
      reader.Feed(first, buffer.data(), buffer.size());
    }
    callback_cpu_seconds = CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - cpu_start;
  });
  const double cpu_start = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
  const double wall_start = clock.Now();
  ToneScheduler speaker(clock, stream, &stream.queue());
  const long double first_start = FirstStart(speaker.Position());
  const std::vector<TickSpan> tones = KeyGroups(speaker, seconds, 2);
  clock.SleepUntil(speaker.schedule_end_samples() / kRate + 0.1);
  const double wall = clock.Now() - wall_start;
  figures.program_cpu = (CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - cpu_start) / wall;
  stop.store(true);
  callback.join();
  figures.callback_cpu = callback_cpu_seconds / wall;

  // The same wake-ups with no work at all.
  std::thread bare([&] {
    const double bare_start = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    const double begin = clock.Now();
    for (double t = begin; t < begin + 5; t += static_cast<double>(kChunk) / kRate) {
      std::this_thread::sleep_until(clock.At(t));
    }
    figures.wakeup_floor_cpu = (CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - bare_start) / (clock.Now() - begin);
  });
  bare.join();
  figures.seconds = seconds;
  figures.accuracy = Compare(tones, reader, first_start);
  return figures;
}

std::string Report(const OfflineFigures& offline, const RealTimeFigures& real) {
  std::ostringstream out;
  out.setf(std::ios::fixed);
  auto accuracy = [&](const Accuracy& a) {
    out.precision(3);
    out << "  - elements found in the signal: " << a.tones_found << " of " << a.tones_expected
        << " (sounds that jump in or stray from full level: " << a.faults << ")\n"
        << "  - largest edge error, heard half-level point against the keyed sample: " << a.worst_edge_error
        << " samples\n"
        << "  - drift at the end: " << a.end_drift << " samples\n";
  };
#ifdef NDEBUG
  const char* build = "optimised build";
#else
  const char* build = "debug build";
#endif
  out << "Random five-character groups (letters and digits) at 20 wpm, " << kHz << " Hz, " << kRate
      << " samples/s, " << kChunk << "-sample callback chunks; " << build << ".\n\n";
  out.precision(0);
  out << "- Rendered offline, " << offline.seconds / 60 << " minutes of sound:\n";
  accuracy(offline.accuracy);
  out.precision(4);
  out << "  - CPU time per second of sound: " << 100 * offline.cpu_fraction << " % of a core\n";
  out.precision(0);
  out << "- In real time, " << real.seconds
      << " s, callback on its own thread, program sleeping through the Clock:\n";
  accuracy(real.accuracy);
  out.precision(4);
  out << "  - CPU time per second of sound, program thread: " << 100 * real.program_cpu << " % of a core\n"
      << "  - CPU time per second of sound, callback thread: " << 100 * real.callback_cpu << " % of a core"
      << " (a bare thread waking as often: " << 100 * real.wakeup_floor_cpu << " %)\n";
  return out.str();
}

// Puts `body` under "## tone_engine" in the results file, replacing the old
// section and keeping every other.
void WriteSection(const std::string& path, const std::string& body) {
  std::string old;
  {
    std::ifstream in(path);
    std::stringstream buffer;
    buffer << in.rdbuf();
    old = buffer.str();
  }
  const std::string heading = "## tone_engine\n";
  std::string section = heading;
  section += "\n";
  section += body;
  section +=
      "\nReproduce: `cmake -S . -B build -DCMAKE_BUILD_TYPE=Release && cmake --build build --target "
      "tone_engine && "
      "build/bench/tone_engine`\n";

  std::size_t begin = old.compare(0, heading.size(), heading) == 0 ? 0 : old.find("\n" + heading);
  std::string updated;
  if (begin == std::string::npos) {
    updated = old.empty() ? std::string("# Benchmark results\n") : old;
    if (updated.back() != '\n') {
      updated += '\n';
    }
    updated += '\n';
    updated += section;
  } else {
    begin += begin == 0 ? 0 : 1;
    const std::size_t next = old.find("\n## ", begin);
    updated = old.substr(0, begin);
    updated += section;
    if (next != std::string::npos) {
      updated += old.substr(next);
    }
  }
  std::ofstream(path) << updated;
}

std::string DefaultResultsPath() {
  const std::string source = __FILE__;
  const std::size_t slash = source.rfind('/');
  return (slash == std::string::npos ? std::string(".") : source.substr(0, slash)) + "/RESULTS.md";
}

}  // namespace
}  // namespace tonelark

int main(int argc, char** argv) {
  using namespace tonelark;
  const std::string path = argc > 1 ? argv[1] : DefaultResultsPath();
  const OfflineFigures offline = RunOffline(600);
  const RealTimeFigures real = RunRealTime(20);
  const std::string report = Report(offline, real);
  std::fputs(report.c_str(), stdout);
  WriteSection(path, report);
  std::printf("written to %s\n", path.c_str());
  // Heard on the keyed sample, to the half-level reading's own precision.
  constexpr double kHeardTolerance = 0.05;
  const bool exact = offline.accuracy.worst_edge_error <= kHeardTolerance && offline.accuracy.faults == 0 &&
                     offline.accuracy.tones_found == offline.accuracy.tones_expected;
  return exact ? 0 : 1;
}
