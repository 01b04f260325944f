// Where the practice history lives for the subcommands that keep one, and
// the drills' link to it: the file copy practice keeps, shared by every drill.
#pragma once

#include <string>

#include "drills/drill_kit.h"
#include "platform/pc.h"

namespace tonelark {

// The history folder, made if need be, or why there is none.
struct HistoryPlace {
  std::string folder;
  std::string problem;
};

HistoryPlace FindHistoryFolder();

// The current time as the history records a session's start.
std::string UtcNow();

// The history at `place` as a drill sees it, read through `disk`, which
// must outlive what is returned. A history that cannot be read is left
// alone: no session is added to it.
DrillHistory OpenDrillHistory(Disk& disk, const HistoryPlace& place);

}  // namespace tonelark
