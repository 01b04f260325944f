// How a subcommand joins the command line. Each one is a `Subcommand` value
// made by a function of its own unit; command_line.cpp lists them in one
// table, which is the only place to add another.
#pragma once

#include <CLI/CLI.hpp>
#include <functional>
#include <stdexcept>
#include <string>

namespace tonelark {

// Exit statuses of the command line.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;  // a file or device failed; the message names it
inline constexpr int kExitUsage = 2;    // an unknown option or a bad value

// What runs a subcommand once its line has parsed; returns the exit status.
using SubcommandRun = std::function<int()>;

struct Subcommand {
  std::string name;
  std::string summary;  // one line, for the usage
  // Adds the subcommand's options and arguments to `command`, which is
  // already named and described, and returns what runs it. The options'
  // values live in storage the returned function owns (capture a
  // shared_ptr), since `attach` returns before the line is parsed.
  std::function<SubcommandRun(CLI::App& command)> attach;
};

// A failure to report as "tonelark NAME: what" with status 1 (a missing
// input, an output that cannot be written).
class CommandFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A bad value found only after parsing (a refused file type): reported like
// a parse error, one line and the usage hint, status 2.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace tonelark
