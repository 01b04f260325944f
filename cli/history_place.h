// Where the practice history lives for the subcommands that keep one (copy,
// key and the drills), the time a session records, and the drills' link to
// it: the file copy practice keeps, shared by every drill.
#pragma once

#include <string>

#include "drills/drill_kit.h"
#include "platform/pc.h"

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

// The history at `place` as a drill sees it, read through `disk`, which
// must outlive what is returned. A history that cannot be read or written
// is left alone, and so it is when no sound device was found
// (`soundProblem` says why): then no session is added to it.
DrillHistory OpenDrillHistory(Disk& disk, const HistoryPlace& place, const std::string& soundProblem);

}  // namespace tonelark
