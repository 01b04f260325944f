// Standard output as the subcommands write it: what they print must reach
// it, and a full disk or a closed output is a failure the shell sees (one
// line, status 1), not a silent success.
#pragma once

#include <optional>
#include <string>

namespace tonelark {

// A standard stream (0, 1, 2) that the program was started without is held
// by /dev/null opened the other way round, so that nothing the program opens
// later takes its number, and it still refuses use as a closed one does.
void HoldClosedStandardStreams();

// "cannot write to standard output: " and the reason `error` (an errno).
std::string StdoutFailure(int error);

// Flushes standard output (C and C++ streams); the failure's line if
// anything written to it since the start did not get there.
std::optional<std::string> FlushStdout();

}  // namespace tonelark
