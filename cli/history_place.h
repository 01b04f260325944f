// Where the practice history lives for the subcommands that keep it (copy,
// key), and the time a session records.
#pragma once

#include <string>

namespace tonelark {

// The history folder, made if need be, or why there is none.
struct HistoryPlace {
  std::string folder;
  std::string problem;
  std::string unwritable;  // why the history there cannot be written, if so
};

HistoryPlace FindHistoryFolder();

// Now, in UTC, as the history writes a session's start: 2026-12-23T17:45:12Z.
std::string UtcNow();

}  // namespace tonelark
