/*
 * Turns the four keying options into checked numbers and merges them with the stored settings.
 * AddKeyingOptions ties each option to a field of the caller's KeyingOptions, which stays empty
 * when the option is not given. ResolveSettings, run after parsing, layers three sources, later
 * ones winning: the built-in values, the settings file, the options. KeyingRefused words the error
 * for merged settings that still fail during keying.
 */
#include "cli/keying_options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>

#include "cli/subcommand.h"
#include "engine/timing.h"
#include "platform/posix/posix_disk.h"
#include "shell/files.h"
#include "shell/number_text.h"
#include "shell/settings_file.h"

namespace tonelark {

namespace {

// A number in the trainer's form without the blank it puts before a
// positive one.
std::string PlainNumber(double x) {
  std::string text = NumberText(static_cast<float>(x));
  return text.front() == ' ' ? text.substr(1) : text;
}

// "5 to 99".
std::string RangeText(OptionRange range) { return PlainNumber(range.low) + " to " + PlainNumber(range.high); }

}  // namespace

CLI::Validator NumberIn(OptionRange range) {
  return CLI::Validator(
      [range](std::string& text) -> std::string {
        const char* begin = text.c_str();
        char* end = nullptr;
        // strtod sets errno on a range error but does not clear it on success, so an ERANGE left
        // from earlier would refuse a good number.
        errno = 0;
        const double value = std::strtod(begin, &end);
        // Each test catches another input: "" converts nothing, "12x" leaves the x unread, "1e999"
        // overflows to ERANGE, and "inf" or "nan" convert without an error but are not finite.
        if (end == begin || *end != '\0' || errno == ERANGE || !std::isfinite(value)) {
          return "'" + text + "' is no number";
        }
        if (!(value >= range.low && value <= range.high)) {
          return text + " is not from " + RangeText(range);
        }
        // To CLI11 an empty string means the value passed; any other text is the error it shows.
        return {};
      },
      "", "NumberIn");
}

void AddKeyingOptions(CLI::App& command, KeyingOptions& options) {
  const Settings installed = InstallationSettings();
  const auto fallback = [](float value) {
    return " (default: DEFAULT.VAL's, else " + PlainNumber(value) + ")";
  };
  command
      .add_option("--wpm", options.wpm,
                  "speed in words per minute, " + RangeText(kWpmRange) + fallback(installed.speedWpm))
      ->type_name("WPM")
      ->check(NumberIn(kWpmRange));
  command
      .add_option("--hz", options.hz, "pitch in hertz, " + RangeText(kHzRange) + fallback(installed.toneHz))
      ->type_name("HZ")
      ->check(NumberIn(kHzRange));
  command
      .add_option("--spacing", options.spacing,
                  "character spacing, 10 normal, " + RangeText(kSpacingRange) + fallback(installed.spacing))
      ->type_name("N")
      ->check(NumberIn(kSpacingRange));
  command
      .add_option("--gap-factor", options.gapFactor,
                  "multiplier of the character gap, " + RangeText(kGapFactorRange) +
                      fallback(installed.charGapFactor))
      ->type_name("X")
      ->check(NumberIn(kGapFactorRange));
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
  Settings s = InstallationSettings();
  try {
    PosixDisk disk(".");
    FileTable files(disk);
    // When LoadSettings throws, this assignment does not happen, so s still holds the
    // installation's values for the missing-file case that the first handler lets through.
    s = LoadSettings(files);
  } catch (const BasicError& e) {
    if (e.code() != kFileNotFound) {
      throw CommandFailure(std::string(kSettingsFileName) + ": " + e.what());
    }
  } catch (const SettingsFileError& e) {
    throw CommandFailure(e.what());
  }
  // An option replaces the loaded value only if it was given; an explicit 0, as in --gap-factor 0,
  // counts as given.
  s.speedWpm = options.wpm.value_or(s.speedWpm);
  s.toneHz = options.hz.value_or(s.toneHz);
  s.spacing = options.spacing.value_or(s.spacing);
  s.charGapFactor = options.gapFactor.value_or(s.charGapFactor);
  return s;
}

}  // namespace tonelark
