// Runs a full-screen session of a subcommand on the real terminal: opens the
// terminal and the sound (or silence), runs the session on a Program made
// there, and gives the terminal back however it ends.
#pragma once

#include <functional>
#include <string>

#include "cli/conditions_options.h"
#include "engine/timing.h"
#include "shell/program.h"

namespace tonelark {

// The sound goes out through the band `conditions` and, when they ask for
// one, keyed by an imperfect fist at `keying`; the program runs on the
// sound's own clock. `session` gets the program and, when no sound device was found, why not
// (empty when there is sound, or when TONELARK_SOUND=off asked for quiet).
// Returns the exit status: 0, or 1 after printing "tonelark NAME: why" for
// a failure; a stop signal ends the program by that signal. Raises
// CommandFailure when the terminal cannot be opened.
int RunOnTerminal(const std::string& name, const Settings& settings, const Conditions& conditions,
                  const Keying& keying,
                  const std::function<void(Program&, const std::string& soundProblem)>& session);

}  // namespace tonelark
