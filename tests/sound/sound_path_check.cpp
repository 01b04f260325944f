// Checks a recording of sound_path_keyer against what it was asked to key:
// the pitch of every tone, the length of every tone and silence, and the
// whole from the first edge to the last. Prints what it measured.
//
//   sound_path_check RECORDING RATE_HZ TONE_HZ SPEED_WPM TEXT
//
// RECORDING is raw mono float32 samples in the machine's byte order at
// RATE_HZ, which must also be the rate the device ran at. Lengths are taken
// between half-level crossings, where a tone is heard for its keyed length.
// Exit status 0 when every length is within a quarter of a sample (edges
// are keyed at their exact times, between samples; reading the level back
// adds a few hundredths) and every pitch within 2 Hz, 1 when not, 64 for
// bad arguments or input.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/code_table.h"
#include "engine/timing.h"
#include "harness/recording_analysis.h"
#include "platform/pc.h"

namespace tonelark {
namespace {

constexpr double kLengthToleranceSamples = 0.25;

int Run(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: sound_path_check RECORDING RATE_HZ TONE_HZ SPEED_WPM TEXT\n");
    return 64;
  }
  const std::vector<float> samples = ReadRawSamples(argv[1]);
  const int rate_hz = std::atoi(argv[2]);
  const double tone_hz = std::atof(argv[3]);
  const float speed_wpm = std::strtof(argv[4], nullptr);
  if (samples.empty() || rate_hz <= 0 || tone_hz <= 0 || speed_wpm <= 0) {
    std::fprintf(stderr, "sound_path_check: no recording, or bad rate, pitch or speed\n");
    return 64;
  }

  CodeTables tables;
  const double dit_s = DitTicksForSpeed(speed_wpm) / Speaker::kTicksPerSecond;
  const std::vector<KeyedElement> keyed = KeyedElements(argv[5], tables, dit_s);

  const std::vector<HeardTone> heard = FindTones(samples, rate_hz, tone_hz);
  SoundTolerance tolerance;
  tolerance.length_s = kLengthToleranceSamples / rate_hz;
  const SoundReport report = CompareWithKeyed(heard, keyed, 0, tone_hz, tolerance);

  std::printf("recording: %.2f s at %d Hz; keyed \"%s\" at %g wpm, dit %.4f ms, %g Hz\n",
              static_cast<double>(samples.size()) / rate_hz, rate_hz, argv[5], static_cast<double>(speed_wpm),
              dit_s * 1000, tone_hz);
  std::printf("heard %d tones (keyed %zu) at %.2f to %.2f Hz\n", report.tones_heard, keyed.size(),
              report.lowest_hz, report.highest_hz);
  std::printf(
      "largest error: tone %.4f ms, silence %.4f ms; first edge to last %.4f ms (limit %.4f ms, %.2f "
      "samples)\n",
      report.worst_tone_error_s * 1000, report.worst_silence_error_s * 1000, report.total_error_s * 1000,
      tolerance.length_s * 1000, kLengthToleranceSamples);
  for (const std::string& fault : report.faults) {
    std::printf("FAULT: %s\n", fault.c_str());
  }
  return report.ok() ? 0 : 1;
}

}  // namespace
}  // namespace tonelark

int main(int argc, char** argv) { return tonelark::Run(argc, argv); }
