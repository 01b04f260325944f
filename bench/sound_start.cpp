// How soon the sound is ready: opens the real Speaker the way the program
// does at start-up, keys one dit at once, and says how long the opening
// took. A recording of the sound server's sink (bench/sound_start.sh) shows
// when that dit was heard.
//
//   sound_start TONE_HZ
//
// Prints "open MS" (the time OpenSoundSpeaker took) and "keyed MS" (from
// the process's start, on the steady clock, to the dit's hand-over).
// Exit status 0 when keyed, 2 when no sound opens, 64 for bad arguments.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <thread>

#include "harness/steady_clock.h"
#include "platform/audio/speakers.h"

namespace tonelark {
namespace {

int Run(int argc, char** argv) {
  if (argc != 2 || std::atoi(argv[1]) < 37) {
    std::fprintf(stderr, "usage: sound_start TONE_HZ\n");
    return 64;
  }
  SteadyClock clock;
  std::string why_not;
  std::unique_ptr<Speaker> speaker = OpenSoundSpeaker(clock, &why_not);
  const double opened = clock.Now();
  if (!speaker) {
    std::fprintf(stderr, "sound_start: %s\n", why_not.c_str());
    return 2;
  }
  speaker->Tone(std::atoi(argv[1]), 1);
  const double keyed = clock.Now();
  speaker->Tone(0, 1);
  speaker->Tone(0, 1);
  speaker.reset();
  std::printf("open %.3f\nkeyed %.3f\n", opened * 1000, keyed * 1000);
  return 0;
}

}  // namespace
}  // namespace tonelark

int main(int argc, char** argv) { return tonelark::Run(argc, argv); }
