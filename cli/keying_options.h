// The keying options every subcommand that keys text shares: --wpm (-w),
// --hz (-f), --spacing, --gap-factor and --paris, with the trainer's
// accepted ranges. What is not
// given comes from DEFAULT.VAL in the current folder, as the trainer reads
// it, or, when there is none, from the values of the DEFAULT.VAL a new
// installation starts with.
#pragma once

#include <CLI/CLI.hpp>
#include <exception>
#include <optional>
#include <string>

#include "engine/settings.h"
#include "engine/timing.h"
#include "shell/parameters_dialog.h"

namespace tonelark {

struct KeyingOptions {
  std::optional<float> wpm;
  std::optional<float> hz;
  std::optional<float> spacing;
  std::optional<float> gapFactor;
  SpeedScale scale = SpeedScale::kTrainer;  // --paris: PARIS words a minute
};

// Accepted ranges, inclusive: those of the default-parameters dialog; the
// gap factor, which has no editor there, from 0 (no character gap) to 100.
struct OptionRange {
  double low;
  double high;
};
inline constexpr OptionRange kWpmRange{kAcceptedWpm.low, kAcceptedWpm.high};
inline constexpr OptionRange kHzRange{kAcceptedHz.low, kAcceptedHz.high};
inline constexpr OptionRange kSpacingRange{kAcceptedSpacing.low, kAcceptedSpacing.high};
inline constexpr OptionRange kGapFactorRange{0, 100};

// A validator for a number from range.low to range.high; refuses what is no
// finite number.
CLI::Validator NumberIn(OptionRange range);

// A validator for a whole number from range.low to range.high.
CLI::Validator WholeNumberIn(OptionRange range);

// Adds the keying options to `command`, storing into `options`, which must
// outlive the parse, and a footer that says what each speed scale is.
void AddKeyingOptions(CLI::App& command, KeyingOptions& options);

// The level of the sound, in dB below full scale, for the subcommands whose
// sound is heard or kept (render, send): none given keeps the trainer's.
inline constexpr OptionRange kVolumeRange{2, 60};
void AddVolumeOption(CLI::App& command, std::optional<double>& volume);

// The amplitude of the square wave for --volume, or the trainer's
// (ToneSynth::kAmplitude) when it was not given.
double AmplitudeFor(const std::optional<double>& volume);

// The settings in force (DEFAULT.VAL here, else the installation's values),
// with the options given put over them; KeyingFor derives the timing.
// DEFAULT.VAL is not read when every option is given. Raises CommandFailure
// naming DEFAULT.VAL when the file is there but cannot be read as settings,
// or when a keying value taken from it is outside its option's range
// (naming the item and the range).
Settings ResolveSettings(const KeyingOptions& options);

// The message for a tone the speaker refused: a length out of its range,
// from values of DEFAULT.VAL its reader lets through (a negative spacing or
// gap factor), since the options are checked.
std::string KeyingRefused(const std::exception& error, const Settings& settings);

// The settings of a new installation's DEFAULT.VAL.
Settings InstallationSettings();

}  // namespace tonelark
