/*
 * Defines the keying options that commands share and resolves them to Settings. One table,
 * kKeyingOptions, ties each option to its range, its setting and its item in the settings file,
 * and it drives registration, the range check and the error texts alike. AddKeyingOptions binds
 * the options for parsing; ResolveSettings runs afterwards and lays the given values over those of
 * the file or the installation. A fifth keying option would need its field in KeyingOptions and a
 * row in the table.
 */
#include "cli/keying_options.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>

#include "cli/subcommand.h"
#include "engine/timing.h"
#include "platform/audio/tone_synth.h"
#include "platform/posix/posix_disk.h"
#include "shell/files.h"
#include "shell/number_text.h"
#include "shell/settings_file.h"

namespace tonelark {

namespace {

// A number in the trainer's form without the blank it puts before a
// positive one.
std::string PlainNumber(double x) {
  // NumberText(20) gives " 20", so the blank is cut; a negative number starts with its sign and
  // stays whole.
  std::string text = NumberText(static_cast<float>(x));
  return text.front() == ' ' ? text.substr(1) : text;
}

// "5 to 99".
std::string RangeText(OptionRange range) { return PlainNumber(range.low) + " to " + PlainNumber(range.high); }

// The two speed scales, for the help of every command that keys.
constexpr char kSpeedScales[] =
    "Speed scales, with the dit at 20 wpm:\n"
    "  trainer (the default): a dit of 1.129 s / WPM, shortened by up to 30 % below 28 wpm\n"
    "    (51.4 ms at 20); letters 4 dits apart, words 7.\n"
    "  PARIS (--paris): the words a minute of most Morse tools, a dit of 1.2 s / WPM\n"
    "    (60 ms at 20); letters 3 dits apart, words 7.\n";

// Each option, the setting it gives and that setting's item in DEFAULT.VAL.
struct KeyingOption {
  const char* name;
  // Member pointers let one loop read the option from any KeyingOptions and write the setting of
  // any Settings.
  std::optional<float> KeyingOptions::*value;
  const char* what;
  const char* typeName;
  OptionRange range;
  float Settings::*setting;
  int item;  // counted from 1
  const char* itemName;
  // Null when the option has no short form, as with --spacing and --gap-factor.
  const char* shortName = nullptr;  // "-w", as the peers spell it
};
constexpr KeyingOption kKeyingOptions[] = {
    {"--wpm", &KeyingOptions::wpm, "speed in words per minute", "WPM", kWpmRange, &Settings::speedWpm, 2,
     "speedWpm", "-w"},
    {"--hz", &KeyingOptions::hz, "pitch in hertz", "HZ", kHzRange, &Settings::toneHz, 1, "toneHz", "-f"},
    {"--spacing", &KeyingOptions::spacing, "character spacing, 10 normal", "N", kSpacingRange,
     &Settings::spacing, 4, "spacing"},
    {"--gap-factor", &KeyingOptions::gapFactor, "multiplier of the character gap", "X", kGapFactorRange,
     &Settings::charGapFactor, 3, "charGapFactor"},
};

bool EveryOptionGiven(const KeyingOptions& options) {
  for (const KeyingOption& option : kKeyingOptions) {
    // Tests whether a value was given, not what it is: a given 0 would count.
    if (!(options.*option.value)) {
      return false;
    }
  }
  return true;
}

// The settings of DEFAULT.VAL here, else the installation's.
Settings SettingsHere() {
  try {
    PosixDisk disk(".");
    FileTable files(disk);
    return LoadSettings(files);
  } catch (const BasicError& e) {
    // A missing file is no error and falls through to the installation's settings. Any other
    // failure stops the command, so a damaged file is not silently passed over.
    if (e.code() != kFileNotFound) {
      throw CommandFailure(std::string(kSettingsFileName) + ": " + e.what());
    }
  } catch (const SettingsFileError& e) {
    throw CommandFailure(e.what());
  }
  return InstallationSettings();
}

}  // namespace

// Accepts digits alone, then leaves the range to NumberIn. "12" goes on to the range check, while
// "2.5", "1e2" and "-3" are refused here, though strtod would read them.
CLI::Validator WholeNumberIn(OptionRange range) {
  return CLI::Validator(
      [range](std::string& text) -> std::string {
        // The unsigned char matters: isdigit is undefined for negative values, which a plain char
        // outside ASCII can have.
        const bool whole = !text.empty() && std::all_of(text.begin(), text.end(),
                                                        [](unsigned char c) { return std::isdigit(c) != 0; });
        return whole ? NumberIn(range)(text) : "'" + text + "' is no whole number";
      },
      "", "WholeNumberIn");
}

// Follows the CLI11 rule for validators: an empty string accepts the text, and any other is the
// error shown.
CLI::Validator NumberIn(OptionRange range) {
  return CLI::Validator(
      [range](std::string& text) -> std::string {
        const char* begin = text.c_str();
        char* end = nullptr;
        // strtod sets errno on overflow but does not clear it, so an older error would otherwise
        // be taken for its own.
        errno = 0;
        const double value = std::strtod(begin, &end);
        // Refuses in turn text with no number, trailing characters as in "20x", values out of
        // double's range such as "1e999", and "inf" or "nan", which strtod reads.
        if (end == begin || *end != '\0' || errno == ERANGE || !std::isfinite(value)) {
          return "'" + text + "' is no number";
        }
        if (!(value >= range.low && value <= range.high)) {
          return text + " is not from " + RangeText(range);
        }
        return {};
      },
      "", "NumberIn");
}

// Binds the parser to the fields of options, so options must stay alive until parsing is done.
void AddKeyingOptions(CLI::App& command, KeyingOptions& options) {
  const Settings installed = InstallationSettings();
  for (const KeyingOption& option : kKeyingOptions) {
    const std::string help = std::string(option.what) + ", " + RangeText(option.range) +
                             " (default: DEFAULT.VAL's, else " + PlainNumber(installed.*option.setting) + ")";
    // CLI11 takes the short and long names as one list, such as "-w,--wpm".
    const std::string names =
        option.shortName == nullptr ? option.name : std::string(option.shortName) + "," + option.name;
    command.add_option(names, options.*option.value, help)
        ->type_name(option.typeName)
        ->check(NumberIn(option.range));
  }
  command.add_flag_callback(
      "--paris", [&options] { options.scale = SpeedScale::kParis; },
      "count the speed in PARIS words a minute, as most Morse tools do");
  command.footer(kSpeedScales);
}

void AddVolumeOption(CLI::App& command, std::optional<double>& volume) {
  command
      .add_option("--volume", volume,
                  "the level in dB below full scale, " + RangeText(kVolumeRange) +
                      " (default: the trainer's, about 12)")
      ->type_name("DB")
      ->check(NumberIn(kVolumeRange));
}

double AmplitudeFor(const std::optional<double>& volume) {
  // Decibels below full scale become a factor: 20 dB gives 10^-1, or 0.1, and 0 dB gives 1. The
  // minus sign makes a larger number quieter.
  return volume ? std::pow(10.0, -*volume / 20) : ToneSynth::kAmplitude;
}

std::string KeyingRefused(const std::exception& error, const Settings& settings) {
  return std::string("cannot key with ") + kSettingsFileName + "'s settings (" +
         PlainNumber(settings.speedWpm) + " wpm, " + PlainNumber(settings.toneHz) + " Hz, spacing " +
         PlainNumber(settings.spacing) + ", gap factor " + PlainNumber(settings.charGapFactor) +
         "): " + error.what();
}

Settings InstallationSettings() {
  // The record's own defaults are the values of data/DEFAULT.VAL (a test
  // keeps the two in step).
  return Settings{};
}

Settings ResolveSettings(const KeyingOptions& options) {
  // With every keying value given, DEFAULT.VAL has nothing to add: a file
  // that is damaged or out of range does not stop the command.
  Settings s = EveryOptionGiven(options) ? InstallationSettings() : SettingsHere();
  for (const KeyingOption& option : kKeyingOptions) {
    // A given value is taken without a range check, as the validator has checked it during
    // parsing; a caller that fills KeyingOptions itself must do the same.
    if (const std::optional<float>& given = options.*option.value) {
      s.*option.setting = *given;
      continue;
    }
    const float value = s.*option.setting;
    // Values from the file have passed no option's validator, so they are held to the same range
    // here. Written as a negated test so that a NaN, which fails both comparisons, is refused too.
    if (!(value >= option.range.low && value <= option.range.high)) {
      throw CommandFailure(std::string(kSettingsFileName) + ": item " + std::to_string(option.item) + " (" +
                           option.itemName + ") is " + PlainNumber(value) + ", not from " +
                           RangeText(option.range) + " as " + option.name + " takes");
    }
  }
  return s;
}

}  // namespace tonelark
