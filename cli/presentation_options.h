// The options every drill of the command line shares for a screen reader or
// a braille display: --plain (also ACCESSIBLE=1 in the environment) and
// --echo-delay SECONDS, the time each shown character is held back after
// its sound.
#pragma once

#include <CLI/CLI.hpp>

#include "shell/plain_mode.h"

namespace tonelark {

struct PresentationOptions {
  bool plain = false;
  double echoDelaySeconds = 0;
};

// Adds --plain and --echo-delay (0 to kMaxEchoDelaySeconds) to `command`,
// storing into `options`, which must outlive the parse.
void AddPresentationOptions(CLI::App& command, PresentationOptions& options);
// --plain alone, for a command that keys nothing (stats).
void AddPlainOption(CLI::App& command, PresentationOptions& options);

// Plain when --plain was given or ACCESSIBLE asks for it.
Presentation ResolvePresentation(const PresentationOptions& options);

}  // namespace tonelark
