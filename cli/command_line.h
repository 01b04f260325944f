// Tonelark given arguments: --help, --version and the subcommands. The
// trainer itself runs only when no argument is given.
#pragma once

namespace tonelark {

// Parses the arguments and runs what they ask for; returns the exit status
// (see cli/subcommand.h). Writes help and version to stdout, messages to
// stderr; never touches the terminal's modes.
int RunCommandLine(int argc, char** argv);

}  // namespace tonelark
