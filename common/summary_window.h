// The window a practice session ends with: its figures framed in the middle
// of the screen until a key.
#pragma once

#include <string>
#include <vector>

#include "platform/pc.h"
#include "shell/console.h"
#include "shell/window_kit.h"

namespace tonelark {

// Shows `lines` (the first the heading and the last "Press a key", both
// centred; the others from the frame's third column) in a double frame the
// width of the screen, opened and closed with the sweeps, until a key. Keys
// typed before it opened are dropped, so they cannot close it unread.
void ShowSummaryWindow(Console& console, WindowKit& windows, Speaker& speaker,
                       const std::vector<std::string>& lines);

}  // namespace tonelark
