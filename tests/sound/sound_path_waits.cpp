// Each kind of wait the modes make, through the real Speaker: the pause
// after a group, a call sign and a word (the counting loop), the tutor's
// pause and a message window's (a wait a key may end), the tutor's pause
// with a key already waiting (a plain sleep), and the keyboard keyer's keys
// typed after a second of idle at 20, 60 and 99 wpm. The same script runs
// on the simulated PC, whose timeline is the keyed one; "play" keys it
// through the sound device, "check" reads a recording of that back and
// compares every tone and silence with the simulated timeline.
//
//   sound_path_waits play [IDLE_SPEEDS]
//   sound_path_waits check RECORDING RATE_HZ [IDLE_SPEEDS]
//
// IDLE_SPEEDS (20,60,99) are the speeds of the keys typed after idle; both
// modes must be given the same.
// RECORDING is raw mono float32 samples at RATE_HZ. A silence that holds a
// wait must be heard within a millisecond of its keyed length; every tone,
// and every silence inside a run of keying, within a quarter of a sample;
// the idle before a key is not keyed and not checked. Exit status 0 when all
// holds, 1 when not, 2 when no sound device opens, 64 for bad arguments.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/busy_loop.h"
#include "engine/code_table.h"
#include "engine/keyer.h"
#include "engine/settings.h"
#include "engine/timing.h"
#include "harness/recording_analysis.h"
#include "harness/steady_clock.h"
#include "platform/audio/speakers.h"
#include "platform/sim/memory_disk.h"
#include "platform/sim/sim_pc.h"
#include "shell/console.h"

namespace tonelark {
namespace {

constexpr float kToneHz = 800;
constexpr double kLeadInTicks = 4.0 * Speaker::kTicksPerSecond;
constexpr double kRunOutTicks = 0.3 * Speaker::kTicksPerSecond;
constexpr double kIdleSeconds = 1.0;
constexpr double kWaitToleranceSeconds = 0.001;
constexpr double kKeyedToleranceSamples = 0.25;

enum class Gap { kKeyed, kWait, kIdle };

// What the silence before a run of tones is, and what the run is.
struct Label {
  Gap gap = Gap::kKeyed;
  std::string gap_what;
  std::string what;
};

// Runs the script on `pc`; `label` is told, before each run of keying, what
// the silence before it is and what the run is.
void RunScript(Pc& pc, SimKeys& keys, const std::vector<float>& idle_speeds,
               const std::function<void(const Label&)>& label) {
  Console console(pc);
  BusyLoop busy(pc.clock);
  CodeTables tables;
  Keyer keyer(pc.speaker, tables, [](std::string_view) {});
  auto keying_at = [](float wpm) {
    Settings settings;
    settings.toneHz = kToneHz;
    settings.speedWpm = wpm;
    return KeyingFor(settings);
  };
  auto key = [&](const char* text, float wpm) { keyer.SendText(text, keying_at(wpm)); };
  // The generators' pause: the calibrated passes, less a shortfall, per dit.
  auto counting_pause = [&](float wpm, float shortfall) {
    const Keying keying = keying_at(wpm);
    busy.BusyWait((BusyLoop::kPassesPerSecond - shortfall) * keying.ditTicks * keying.spacingFactor);
  };

  pc.speaker.Tone(0, kLeadInTicks);
  label({Gap::kKeyed, "", "a group at 25 wpm"});
  key("PARIS", 25);
  counting_pause(25, 150);
  label({Gap::kWait, "the pause after a group", "a call sign at 20 wpm"});
  key("W1AW", 20);
  counting_pause(20, 100);
  label({Gap::kWait, "the pause after a call sign", "a word at 30 wpm"});
  key("THE", 30);
  counting_pause(30, 140);
  label({Gap::kWait, "the pause after a word", "a teaching pair at 20 wpm"});
  key("AB", 20);
  console.WaitSecondsOrKey(3);
  label({Gap::kWait, "the tutor's pause, a message window's wait", "a letter after that wait"});
  key("E", 20);
  pc.clock.SleepUntil(pc.clock.Now() + 3);
  label({Gap::kWait, "the tutor's pause with a key waiting", "a letter after that pause"});
  key("T", 20);
  for (float wpm : idle_speeds) {
    const char* typed = "PA EE";
    keys.TypeAt(pc.clock.Now() + kIdleSeconds + 3 * keying_at(wpm).ditTicks / Speaker::kTicksPerSecond,
                typed);
    label({Gap::kIdle, "", "keys typed after idle at " + std::to_string(static_cast<int>(wpm)) + " wpm"});
    for (std::size_t n = std::strlen(typed); n > 0; --n) {
      keyer.SendChar(console.WaitKey(), keying_at(wpm));
    }
  }
  pc.speaker.Tone(0, kRunOutTicks);
  pc.speaker.Tone(0, 1);
}

int Play(const std::vector<float>& idle_speeds) {
  SteadyClock wall;
  std::string why_not;
  std::unique_ptr<Speaker> speaker = OpenSoundSpeaker(wall, &why_not);
  if (!speaker) {
    std::fprintf(stderr, "sound_path_waits: %s\n", why_not.c_str());
    return 2;
  }
  Screen screen;
  SimKeys keys(speaker->clock());
  MemoryDisk disk;
  Pc pc{screen, keys, *speaker, speaker->clock(), disk};
  RunScript(pc, keys, idle_speeds, [](const Label&) {});
  speaker.reset();
  return 0;
}

struct KeyedTone {
  double start_s, end_s;
  Label label;
};

std::vector<KeyedTone> Keyed(const std::vector<float>& idle_speeds) {
  SimClock clock;
  SimKeys keys(clock);
  SimSpeaker speaker(clock);
  Screen screen;
  MemoryDisk disk;
  Pc pc{screen, keys, speaker, speaker.clock(), disk};
  std::map<std::size_t, Label> labels;  // by the index of the tone they come before
  auto audible = [&speaker] {
    return static_cast<std::size_t>(std::count_if(speaker.timeline().begin(), speaker.timeline().end(),
                                                  [](const ToneEvent& e) { return e.hz != 0; }));
  };
  RunScript(pc, keys, idle_speeds, [&](const Label& label) { labels[audible()] = label; });
  std::vector<KeyedTone> tones;
  Label label;
  for (const ToneEvent& e : speaker.timeline()) {
    if (e.hz == 0) {
      continue;
    }
    if (auto it = labels.find(tones.size()); it != labels.end()) {
      label = it->second;
    } else {
      label.gap = Gap::kKeyed;
    }
    tones.push_back({e.start_s, e.end_s(), label});
  }
  return tones;
}

int Check(const char* recording, int rate_hz, const std::vector<float>& idle_speeds) {
  const std::vector<float> samples = ReadRawSamples(recording);
  if (samples.empty() || rate_hz <= 0) {
    std::fprintf(stderr, "sound_path_waits: no recording, or a bad rate\n");
    return 64;
  }
  const std::vector<KeyedTone> keyed = Keyed(idle_speeds);
  const std::vector<HeardTone> heard = FindTones(samples, rate_hz, kToneHz);
  std::printf("heard %zu tones (keyed %zu)\n", heard.size(), keyed.size());
  if (heard.size() != keyed.size()) {
    std::printf("FAULT: the recording holds %zu tones, not %zu\n", heard.size(), keyed.size());
    return 1;
  }
  const double keyed_tolerance_s = kKeyedToleranceSamples / rate_hz;
  bool ok = true;
  std::map<std::string, double> worst_keyed_s;  // by what the tones belong to
  std::vector<std::string> order;
  for (std::size_t k = 0; k < keyed.size(); ++k) {
    const KeyedTone& tone = keyed[k];
    if (worst_keyed_s.find(tone.label.what) == worst_keyed_s.end()) {
      order.push_back(tone.label.what);
      worst_keyed_s[tone.label.what] = 0;
    }
    double& worst = worst_keyed_s[tone.label.what];
    const double tone_error = (heard[k].fall_s - heard[k].rise_s) - (tone.end_s - tone.start_s);
    worst = std::max(worst, std::fabs(tone_error));
    if (std::fabs(tone_error) > keyed_tolerance_s || !heard[k].steady) {
      std::printf("FAULT: tone %zu (%s) is %+.4f ms off its keyed length%s\n", k, tone.label.what.c_str(),
                  tone_error * 1000, heard[k].steady ? "" : ", and unsteady");
      ok = false;
    }
    if (k == 0 || (tone.label.gap == Gap::kIdle && keyed[k - 1].label.what != tone.label.what)) {
      continue;  // before the first tone, and the idle before a key, are not keyed
    }
    const double keyed_gap = tone.start_s - keyed[k - 1].end_s;
    const double heard_gap = heard[k].rise_s - heard[k - 1].fall_s;
    const double gap_error = heard_gap - keyed_gap;
    const bool wait = tone.label.gap == Gap::kWait && keyed[k - 1].label.what != tone.label.what;
    if (wait) {
      std::printf("%s: keyed %.3f ms, heard %.3f ms (%+.4f ms)\n", tone.label.gap_what.c_str(),
                  keyed_gap * 1000, heard_gap * 1000, gap_error * 1000);
    } else {
      worst = std::max(worst, std::fabs(gap_error));
    }
    if (std::fabs(gap_error) > (wait ? kWaitToleranceSeconds : keyed_tolerance_s)) {
      std::printf("FAULT: the silence before tone %zu (%s) is %+.4f ms off its keyed %.3f ms\n", k,
                  wait ? tone.label.gap_what.c_str() : tone.label.what.c_str(), gap_error * 1000,
                  keyed_gap * 1000);
      ok = false;
    }
  }
  for (const std::string& what : order) {
    std::printf("%s: every tone and silence within %.4f ms (%.2f samples) of keyed\n", what.c_str(),
                worst_keyed_s[what] * 1000, worst_keyed_s[what] * rate_hz);
  }
  return ok ? 0 : 1;
}

// "20,60,99" as speeds; empty when any is not a speed.
std::vector<float> Speeds(const char* text) {
  std::vector<float> speeds;
  for (const char* at = text; *at != '\0';) {
    char* end = nullptr;
    const float wpm = std::strtof(at, &end);
    if (end == at || !(wpm > 0) || (*end != ',' && *end != '\0')) {
      return {};
    }
    speeds.push_back(wpm);
    at = *end == ',' ? end + 1 : end;
  }
  return speeds;
}

int Run(int argc, char** argv) {
  const bool play = argc >= 2 && std::strcmp(argv[1], "play") == 0 && argc <= 3;
  const bool check = argc >= 4 && std::strcmp(argv[1], "check") == 0 && argc <= 5;
  const int speeds_at = play ? 2 : 4;
  const std::vector<float> idle_speeds = Speeds(argc > speeds_at ? argv[speeds_at] : "20,60,99");
  if ((!play && !check) || idle_speeds.empty()) {
    std::fprintf(stderr,
                 "usage: sound_path_waits play [IDLE_SPEEDS] | sound_path_waits check RECORDING RATE_HZ "
                 "[IDLE_SPEEDS]\n");
    return 64;
  }
  return play ? Play(idle_speeds) : Check(argv[2], std::atoi(argv[3]), idle_speeds);
}

}  // namespace
}  // namespace tonelark

int main(int argc, char** argv) { return tonelark::Run(argc, argv); }
