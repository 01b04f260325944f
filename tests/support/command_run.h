// Runs the real tonelark binary as a user at a shell would: in a folder of
// the test's, with given arguments and standard input, and hands back its exit
// status and everything it printed.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace tonelark {

struct CommandResult {
  int status = -1;  // the exit status, or 128 + the signal that ended it
  std::string out;
  std::string err;
};

// Where the program's standard output goes.
enum class StdoutTo {
  kCaptured,  // a file, read back into CommandResult::out
  kFull,      // /dev/full: every write fails with "no space"
  kClosed,    // no standard output at all
};

struct CommandRun {
  std::string folder;             // the working folder
  std::vector<std::string> args;  // after the program name
  std::string input;              // standard input, from a file
  // Set on top of the test's own environment. TONELARK_SOUND=off is always
  // set, so no test opens the sound device.
  std::vector<std::pair<std::string, std::string>> env;
  // When > 0, SIGINT (Ctrl-C) comes this long after the start.
  double interrupt_after_seconds = 0;
  StdoutTo stdout_to = StdoutTo::kCaptured;
};

CommandResult RunTonelark(const CommandRun& run);

// The environment of a machine with no sound at all, with its stand-in
// files written to `folder`: ALSA knows only a card that does not exist,
// the sound server's socket is missing, and nothing may start either.
std::vector<std::pair<std::string, std::string>> NoSoundAnywhere(const std::string& folder);

}  // namespace tonelark
