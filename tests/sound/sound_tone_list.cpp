// Lists the tones a recording holds, one a line: where each rises and falls
// (seconds from the first sample), its pitch, whether its level held, and,
// given the speed it was keyed at, its length in dits. For checks of the
// real sound path that are not a whole keyed text, such as a keying
// stopped part way or keys typed one by one.
//
//   sound_tone_list RECORDING RATE_HZ TONE_HZ [SPEED_WPM]
//
// RECORDING is raw mono float32 samples at RATE_HZ. Exit status 0, or 64
// for bad arguments or no recording.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/timing.h"
#include "harness/recording_analysis.h"
#include "platform/pc.h"

int main(int argc, char** argv) {
  if (argc != 4 && argc != 5) {
    std::fprintf(stderr, "usage: sound_tone_list RECORDING RATE_HZ TONE_HZ [SPEED_WPM]\n");
    return 64;
  }
  const std::vector<float> samples = tonelark::ReadRawSamples(argv[1]);
  const int rate_hz = std::atoi(argv[2]);
  const double tone_hz = std::atof(argv[3]);
  const float speed_wpm = argc == 5 ? std::strtof(argv[4], nullptr) : 0;
  if (samples.empty() || rate_hz <= 0 || tone_hz <= 0 || (argc == 5 && !(speed_wpm > 0))) {
    std::fprintf(stderr, "sound_tone_list: no recording, or bad rate, pitch or speed\n");
    return 64;
  }
  const double dit_s =
      speed_wpm > 0 ? tonelark::DitTicksForSpeed(speed_wpm) / tonelark::Speaker::kTicksPerSecond : 0;
  for (const tonelark::HeardTone& tone : tonelark::FindTones(samples, rate_hz, tone_hz)) {
    std::printf("%.5f %.5f %.2f %s", tone.rise_s, tone.fall_s, tone.hz, tone.steady ? "steady" : "unsteady");
    if (dit_s > 0) {
      std::printf(" %.5f", (tone.fall_s - tone.rise_s) / dit_s);
    }
    std::printf("\n");
  }
  return 0;
}
