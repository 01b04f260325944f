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
        errno = 0;
        const double value = std::strtod(begin, &end);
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

void AddKeyingOptions(CLI::App& command, KeyingOptions& options) {
  struct KeyingOption {
    const char* name;
    std::optional<float> KeyingOptions::*value;
    const char* what;
    const char* typeName;
    OptionRange range;
    float Settings::*installed;
  };
  static constexpr KeyingOption kOptions[] = {
      {"--wpm", &KeyingOptions::wpm, "speed in words per minute", "WPM", kWpmRange, &Settings::speedWpm},
      {"--hz", &KeyingOptions::hz, "pitch in hertz", "HZ", kHzRange, &Settings::toneHz},
      {"--spacing", &KeyingOptions::spacing, "character spacing, 10 normal", "N", kSpacingRange,
       &Settings::spacing},
      {"--gap-factor", &KeyingOptions::gapFactor, "multiplier of the character gap", "X", kGapFactorRange,
       &Settings::charGapFactor},
  };
  const Settings installed = InstallationSettings();
  for (const KeyingOption& option : kOptions) {
    const std::string help = std::string(option.what) + ", " + RangeText(option.range) +
                             " (default: DEFAULT.VAL's, else " + PlainNumber(installed.*option.installed) +
                             ")";
    command.add_option(option.name, options.*option.value, help)
        ->type_name(option.typeName)
        ->check(NumberIn(option.range));
  }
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
    s = LoadSettings(files);
  } catch (const BasicError& e) {
    if (e.code() != kFileNotFound) {
      throw CommandFailure(std::string(kSettingsFileName) + ": " + e.what());
    }
  } catch (const SettingsFileError& e) {
    throw CommandFailure(e.what());
  }
  s.speedWpm = options.wpm.value_or(s.speedWpm);
  s.toneHz = options.hz.value_or(s.toneHz);
  s.spacing = options.spacing.value_or(s.spacing);
  s.charGapFactor = options.gapFactor.value_or(s.charGapFactor);
  return s;
}

}  // namespace tonelark
