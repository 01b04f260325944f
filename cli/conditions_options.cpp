/*
 * Turns the band-conditions options into the values the sound stream and the keyer work with.
 * AddConditionsOptions registers the options with checks that run while the arguments are parsed;
 * ResolveConditions then starts from a blank or named preset, lets the options given go over it,
 * and fixes one seed. DrawStations uses that seed to invent the other stations, keying their
 * messages through a recorder that notes key-down times without making sound. MakeFist takes the
 * resolved conditions and wraps the speaker when they ask for uneven timing.
 */
#include "cli/conditions_options.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string_view>
#include <vector>

#include "cli/keying_options.h"
#include "engine/code_table.h"
#include "engine/fist.h"
#include "engine/keyer.h"
#include "generators/call_signs.h"
#include "platform/seeded_random.h"
#include "shell/random.h"

namespace tonelark {

namespace {

// Both ends of a range are allowed. The help texts and the message in QsbSpec spell these limits
// out by hand, so a changed limit needs a changed text.
constexpr OptionRange kSnrRange{-20, 40};
constexpr OptionRange kBandwidthRange{100, 3000};
constexpr OptionRange kQsbRateRange{0.1, 1};
constexpr OptionRange kQsbDepthRange{0, 30};
constexpr double kQsbDefaultDepthDb = 20;
constexpr OptionRange kChirpRange{-200, 200};
constexpr int kMostQrm = 3;

// A named set of conditions; what an option gives goes over it.
struct Preset {
  const char* name;
  std::optional<double> snrDb;
  Fading qsb;
  bool flutter;
  int qrnLevel;
  int qrmStations;
  int fistLevel;
  double chirpHz;
};

// The values are matched to the fields by position, so a field added in the middle of Preset needs
// its place in every row and in the blank preset of ResolveConditions.
constexpr Preset kPresets[] = {
    // name       snr dB  qsb Hz:dB   flutter qrn qrm fist chirp
    {"quiet", 20, {}, false, 0, 0, 0, 0},
    {"contest", 6, {0.3, 10}, false, 0, 3, 2, 0},
    {"dx", 0, {0.2, 20}, false, 3, 1, 1, 0},
    {"poor", -6, {0.5, 30}, true, 6, 2, 4, 30},
};

// The other stations: where, how fast and how strong, against the signal.
constexpr double kNearestOffsetHz = 60;
constexpr double kFarthestOffsetHz = 300;
constexpr double kApartHz = 50;  // from one another
constexpr double kLowestStationHz = 150;
// With a 20 wpm signal the others send at 15 to 27 wpm. The absolute limits below hold for slow
// and fast signals, so at 40 wpm the top is 45, not 54.
constexpr double kSlowestSpeedRatio = 0.75;
constexpr double kFastestSpeedRatio = 1.35;
constexpr double kSlowestWpm = 10;
constexpr double kFastestWpm = 45;
constexpr double kWeakestDb = -12;
constexpr double kStrongestDb = 0;
// A station pauses this long between passes of its text.
constexpr double kShortestPauseSeconds = 1.5;
constexpr double kLongestPauseSeconds = 5;

// What stations send, "@" standing for the station's own call sign, "&" for
// another's and "#" for a contest number.
constexpr std::string_view kMessages[] = {
    "CQ CQ DE @ @ K", "CQ TEST @ @", "& DE @ 5NN # TU", "& 5NN #", "QRZ? DE @", "TU @", "& DE @ R TNX 599 BK",
};

std::string PresetNames() {
  std::string names;
  for (const Preset& preset : kPresets) {
    names += (names.empty() ? "" : ", ") + std::string(preset.name);
  }
  return names;
}

const Preset* FindPreset(std::string_view name) {
  for (const Preset& preset : kPresets) {
    if (name == preset.name) {
      return &preset;
    }
  }
  return nullptr;
}

// The whole text has to be one finite number. Empty text leaves end at begin, "5x" leaves end on
// the x, and "1e999" sets ERANGE; each gives nullopt. errno is cleared first because strtod does
// not clear it on success.
std::optional<double> NumberOf(const std::string& text) {
  const char* begin = text.c_str();
  char* end = nullptr;
  errno = 0;
  const double value = std::strtod(begin, &end);
  if (end == begin || *end != '\0' || errno == ERANGE || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

bool Within(double value, OptionRange range) { return value >= range.low && value <= range.high; }

// "0.3" or "0.3:15": a rate in hertz and a depth in dB.
std::optional<Fading> ParseQsb(const std::string& text) {
  const std::size_t colon = text.find(':');
  const std::optional<double> rate = NumberOf(text.substr(0, colon));
  // The default depth holds only when there is no colon: "0.3" gives 0.3 Hz and 20 dB, while
  // "0.3:" has an empty depth and is refused.
  std::optional<double> depth = kQsbDefaultDepthDb;
  if (colon != std::string::npos) {
    depth = NumberOf(text.substr(colon + 1));
  }
  if (!rate || !depth || !Within(*rate, kQsbRateRange) || !Within(*depth, kQsbDepthRange)) {
    return std::nullopt;
  }
  return Fading{*rate, *depth};
}

// Checks the text but leaves it as it is; ResolveConditions parses it again with the same
// function.
CLI::Validator QsbSpec() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        return ParseQsb(text) ? std::string()
                              : "'" + text +
                                    "' is no RATE[:DEPTH] with a rate from 0.1 to 1 Hz and a depth "
                                    "from 0 to 30 dB";
      },
      "", "QsbSpec");
}

CLI::Validator PresetName() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        return FindPreset(text) != nullptr ? std::string() : "'" + text + "' is none of " + PresetNames();
      },
      "", "PresetName");
}

CLI::Validator WholeIn(int low, int high) {
  return CLI::Validator(
      [low, high](std::string& text) -> std::string {
        const std::optional<double> value = NumberOf(text);
        if (!value || *value != std::floor(*value) || *value < low || *value > high) {
          return "'" + text + "' is no whole number from " + std::to_string(low) + " to " +
                 std::to_string(high);
        }
        return {};
      },
      "", "WholeIn");
}

// Records the key-downs a Keyer asks for, in seconds, and plays nothing.
class KeyDownRecorder final : public Speaker {
 public:
  double now_seconds() const { return now_; }
  const std::vector<KeyedSpan>& spans() const { return spans_; }
  Clock& clock() override { return clock_; }

 protected:
  // Every call moves the time on, but a span is noted only when there is a tone, so a rest (hz of
  // 0) shows up as the gap between two spans. At 1.5 seconds into the recording, a tone of 0.06
  // seconds is kept as {1.5, 1.56}.
  void Play(int hz, double ticks) override {
    const double seconds = ticks / kTicksPerSecond;
    if (hz != 0 && ticks > 0) {
      spans_.push_back({now_, now_ + seconds});
    }
    now_ += seconds;
  }

 private:
  // The recording's own time: a wait moves it on, nothing sleeps.
  class RecordingClock final : public Clock {
   public:
    // Holds a reference to the recorder's now_, so that waiting and playing move one and the same
    // time.
    explicit RecordingClock(double& now) : now_(now) {}
    double Now() const override { return now_; }
    double SecondsSinceMidnight() const override { return now_; }
    void SleepUntil(double deadline) override { now_ = std::max(now_, deadline); }

   private:
    double& now_;
  };

  double now_ = 0;
  std::vector<KeyedSpan> spans_;
  RecordingClock clock_{now_};
};

std::string MessageFor(std::string_view pattern, const std::string& call, const std::string& other,
                       int number) {
  std::string text;
  for (char c : pattern) {
    if (c == '@') {
      text += call;
    } else if (c == '&') {
      text += other;
    } else if (c == '#') {
      text += std::to_string(number);
    } else {
      text += c;
    }
  }
  return text;
}

// Draws each station by trial: a place, then speed, call signs, two messages, strength and loop.
// All the draws come from the seed in a fixed order, so one draw more, fewer or moved changes what
// an existing seed sounds like.
std::vector<OtherStation> DrawStations(int count, const Settings& settings, std::uint64_t seed) {
  SeededRandom random(seed, 6);
  Random calls;
  calls.Randomize(static_cast<double>(random.NextBits() >> 40));
  const CodeTables tables;
  std::vector<OtherStation> stations;
  std::vector<double> offsets;
  // A refused place is drawn again. With at most three stations a place remains: two taken ones
  // block at most 200 Hz of the 240 Hz range above the pitch, as long as that side clears
  // kLowestStationHz. A larger kMostQrm or kApartHz could leave no place and keep the loop from
  // ending.
  while (static_cast<int>(stations.size()) < count) {
    const double offset =
        (random.Uniform() < 0.5 ? -1 : 1) * random.Between(kNearestOffsetHz, kFarthestOffsetHz);
    const bool crowded = std::any_of(offsets.begin(), offsets.end(),
                                     [offset](double o) { return std::fabs(o - offset) < kApartHz; });
    if (crowded || settings.toneHz + offset < kLowestStationHz) {
      continue;
    }
    offsets.push_back(offset);
    // A copy, so the user's speed and spacing are replaced for this station only; everything else
    // in the settings carries over.
    Settings own = settings;
    own.speedWpm = static_cast<float>(
        std::clamp(settings.speedWpm * random.Between(kSlowestSpeedRatio, kFastestSpeedRatio), kSlowestWpm,
                   kFastestWpm));
    own.spacing = 10;
    own.charGapFactor = 1;
    const Keying keying = KeyingFor(own);
    KeyDownRecorder recorder;
    Keyer keyer(recorder, tables, [](std::string_view) {});
    const std::string call = DrawCallSign(calls, tables).text;
    const std::string other = DrawCallSign(calls, tables).text;
    for (int message = 0; message < 2; ++message) {
      // Uniform has to stay below 1 for the index to fit the table. The number runs from 1 to 999:
      // a draw of 0.5 gives 1 + 499 = 500.
      const auto pick = static_cast<std::size_t>(random.Uniform() * std::size(kMessages));
      const int number = 1 + static_cast<int>(random.Uniform() * 999);
      keyer.SendText(MessageFor(kMessages[pick], call, other, number) + "  ", keying);
    }
    OtherStation station;
    station.offset_hz = offset;
    station.level_db = random.Between(kWeakestDb, kStrongestDb);
    station.keyed = recorder.spans();
    // One pass of the text and a pause. The start is drawn from within that loop, so stations do
    // not all begin at the top of their texts.
    station.loop_seconds =
        recorder.now_seconds() + random.Between(kShortestPauseSeconds, kLongestPauseSeconds);
    station.start_seconds = random.Between(0, station.loop_seconds);
    stations.push_back(std::move(station));
  }
  return stations;
}

}  // namespace

void AddConditionsOptions(CLI::App& command, ConditionsOptions& options) {
  command.add_option("--conditions", options.preset, "band conditions by name: " + PresetNames())
      ->type_name("NAME")
      ->check(PresetName());
  command.add_option("--snr", options.snrDb, "signal to noise in the receiver's passband, dB, -20 to 40")
      ->type_name("DB")
      ->check(NumberIn(kSnrRange));
  command
      .add_option("--bandwidth", options.bandwidthHz,
                  "the receiver's passband around the pitch, 100 to 3000 Hz (default 500)")
      ->type_name("HZ")
      ->check(NumberIn(kBandwidthRange));
  command
      .add_option("--qsb", options.qsb,
                  "fading at RATE Hz (0.1 to 1), down to DEPTH dB (0 to 30, default 20)")
      ->type_name("RATE[:DEPTH]")
      ->check(QsbSpec());
  command.add_flag("--flutter", options.flutter, "fast fading: 10 Hz, down to 10 dB");
  command.add_option("--qrn", options.qrnLevel, "static crashes, 0 (none) to 10")
      ->type_name("LEVEL")
      ->check(WholeIn(0, 10));
  command.add_option("--qrm", options.qrmStations, "other stations within 300 Hz, 0 to 3")
      ->type_name("N")
      ->check(WholeIn(0, kMostQrm));
  command.add_option("--fist", options.fistLevel, "the sender's imperfect timing, 0 (none) to 10")
      ->type_name("LEVEL")
      ->check(WholeIn(0, kMostFistLevel));
  command
      .add_option("--chirp", options.chirpHz,
                  "each key-down slides onto the pitch from HZ above, -200 to 200")
      ->type_name("HZ")
      ->check(NumberIn(kChirpRange));
  command
      .add_option("--seed", options.seed,
                  "repeat the same conditions: the same seed and text, the same sound")
      ->type_name("N");
}

Conditions ResolveConditions(const ConditionsOptions& options, const Settings& settings) {
  Preset chosen{"", std::nullopt, {}, false, 0, 0, 0, 0};
  if (options.preset) {
    // PresetName has already refused unknown names, so the null case just keeps the blank preset.
    if (const Preset* preset = FindPreset(*options.preset)) {
      chosen = *preset;
    }
  }
  Conditions conditions;
  // Without --seed, two 32-bit draws fill the upper and the lower half. The same seed then goes to
  // the band, the stations and the fist.
  conditions.seed = options.seed
                        ? *options.seed
                        : (static_cast<std::uint64_t>(std::random_device{}()) << 32) ^ std::random_device{}();
  BandConditions& band = conditions.band;
  band.seed = conditions.seed;
  band.pitch_hz = static_cast<int>(std::lround(settings.toneHz));
  band.snr_db = options.snrDb ? options.snrDb : chosen.snrDb;
  // No preset sets a bandwidth, so without the option the default of BandConditions stays.
  band.bandwidth_hz = options.bandwidthHz.value_or(band.bandwidth_hz);
  band.qsb = options.qsb ? ParseQsb(*options.qsb).value_or(Fading{}) : chosen.qsb;
  // The flag can add flutter but not take it away: the "poor" preset keeps its own.
  band.flutter = (options.flutter || chosen.flutter) ? kFlutter : Fading{};
  // An option given as 0 still wins over the preset: --qrn 0 with "poor" gives 0, not 6.
  band.qrn_level = options.qrnLevel.value_or(chosen.qrnLevel);
  band.chirp_hz = options.chirpHz.value_or(chosen.chirpHz);
  band.stations = DrawStations(options.qrmStations.value_or(chosen.qrmStations), settings, conditions.seed);
  conditions.fistLevel = options.fistLevel.value_or(chosen.fistLevel);
  return conditions;
}

std::unique_ptr<Speaker> MakeFist(Speaker& speaker, const Conditions& conditions, const Keying& keying) {
  if (conditions.fistLevel == 0) {
    return nullptr;
  }
  return std::make_unique<FistSpeaker>(speaker, conditions.fistLevel, keying.ditTicks, conditions.seed);
}

}  // namespace tonelark
