// What the three generators share: the services they run on, their random
// draw, the pause between groups and the file number of the recording.
#pragma once

#include <cmath>

#include "engine/busy_loop.h"
#include "engine/code_table.h"
#include "engine/timing.h"
#include "shell/console.h"
#include "shell/desk.h"
#include "shell/files.h"
#include "shell/random.h"
#include "shell/sender.h"
#include "shell/window_kit.h"

namespace tonelark {

// The services a generator runs on: the desk's three, the recording's
// files, its random numbers and the code tables, and the busy-wait loop of
// its pauses with the rate start-up measured.
struct GeneratorKit {
  Console& console;
  WindowKit& windows;
  Sender& sender;
  FileTable& files;
  Random& random;
  const CodeTables& tables;
  BusyLoop& busy;
  float loopsPerSecond;

  Desk desk() const { return {console, windows, sender}; }

  // The pause after a group: (loopsPerSecond - shortfall) passes for each
  // dit tick of `keying`, its spacing counted, a little under the dit
  // length in clock ticks read as seconds.
  void PauseAfterGroup(float shortfall, const Keying& keying) const {
    busy.BusyWait((loopsPerSecond - shortfall) * keying.spacingFactor * keying.ditTicks);
  }
};

// The generators record on this file number.
inline constexpr int kRecordingFile = 1;

// The whole part of r * n for the next r in [0, 1): 0 to n - 1. Worked out in
// double, where the product is exact, so that an r just below 1 can never
// round up to n.
inline int DrawBelow(Random& random, int n) {
  return static_cast<int>(std::floor(static_cast<double>(random.Next()) * n));
}

}  // namespace tonelark
