// Lists the tones a recording holds, one a line: where each rises and falls
// (seconds from the first sample), its pitch, and whether its level held.
// For checks of the real sound path that are not a whole keyed text, such
// as a keying stopped part way.
//
//   sound_tone_list RECORDING RATE_HZ TONE_HZ
//
// RECORDING is raw mono float32 samples at RATE_HZ. Exit status 0, or 64
// for bad arguments or no recording.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "harness/recording_analysis.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: sound_tone_list RECORDING RATE_HZ TONE_HZ\n");
    return 64;
  }
  const std::vector<float> samples = tonelark::ReadRawSamples(argv[1]);
  const int rate_hz = std::atoi(argv[2]);
  const double tone_hz = std::atof(argv[3]);
  if (samples.empty() || rate_hz <= 0 || tone_hz <= 0) {
    std::fprintf(stderr, "sound_tone_list: no recording, or bad rate or pitch\n");
    return 64;
  }
  for (const tonelark::HeardTone& tone : tonelark::FindTones(samples, rate_hz, tone_hz)) {
    std::printf("%.5f %.5f %.2f %s\n", tone.rise_s, tone.fall_s, tone.hz,
                tone.steady ? "steady" : "unsteady");
  }
  return 0;
}
