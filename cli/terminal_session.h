// Runs a full-screen session of a subcommand on the real terminal: opens the
// terminal and the sound (or silence), runs the session on a Program made
// there, and gives the terminal back however it ends.
#pragma once

#include <functional>
#include <string>

#include "shell/program.h"

namespace tonelark {

// `session` gets the program and the sentence that says why there is no
// sound (empty when there is). Returns the exit status: 0, 128 + a stop
// signal, or 1 after printing "tonelark NAME: why" for a failure. Raises
// CommandFailure when the terminal cannot be opened.
int RunOnTerminal(const std::string& name, const Settings& settings,
                  const std::function<void(Program&, const std::string& soundNotice)>& session);

}  // namespace tonelark
