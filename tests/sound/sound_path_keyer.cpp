// Keys a text through the program's real Speaker, the sound server or ALSA
// behind it, exactly as a mode does through the Keyer, so that a recording
// of the device's output shows what a learner hears. Prints the Keyer's echo
// and nothing else: anything more on stdout or stderr is the sound
// libraries' chatter reaching the terminal.
//
//   sound_path_keyer TONE_HZ SPEED_WPM TEXT
//
// Exit status 0 when keyed, 2 when no sound device opens, 64 for bad arguments.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <thread>

#include "engine/code_table.h"
#include "engine/keyer.h"
#include "engine/settings.h"
#include "engine/timing.h"
#include "harness/steady_clock.h"
#include "platform/audio/speakers.h"

namespace tonelark {
namespace {

// Quiet before the first element and after the last, so the stream runs
// steadily before keying and has played out everything before it stops. A
// null sink whose monitor is read with the recorder's default latency
// stands still for a second or two when a stream first plays (it sleeps
// out the long wait it set before any stream asked for less), and the
// keying must not begin inside that.
constexpr double kLeadInTicks = 4.0 * Speaker::kTicksPerSecond;
constexpr double kRunOutTicks = 0.3 * Speaker::kTicksPerSecond;

int Run(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: sound_path_keyer TONE_HZ SPEED_WPM TEXT\n");
    return 64;
  }
  Settings settings;
  settings.toneHz = std::strtof(argv[1], nullptr);
  settings.speedWpm = std::strtof(argv[2], nullptr);
  if (!(settings.toneHz >= 37 && settings.speedWpm > 0)) {
    std::fprintf(stderr, "sound_path_keyer: bad pitch or speed\n");
    return 64;
  }

  SteadyClock clock;
  std::string why_not;
  std::unique_ptr<Speaker> speaker = OpenSoundSpeaker(clock, &why_not);
  if (!speaker) {
    std::fprintf(stderr, "sound_path_keyer: %s\n", why_not.c_str());
    return 2;
  }
  CodeTables tables;
  std::string echo;
  Keyer keyer(*speaker, tables, [&echo](std::string_view text) { echo += text; });

  speaker->Tone(0, kLeadInTicks);
  keyer.SendText(argv[3], KeyingFor(settings));
  speaker->Tone(0, kRunOutTicks);  // returns once the last character gap is over
  speaker->Tone(0, 1);             // and this once the run-out is
  speaker.reset();

  std::printf("%s\n", echo.c_str());
  return 0;
}

}  // namespace
}  // namespace tonelark

int main(int argc, char** argv) { return tonelark::Run(argc, argv); }
