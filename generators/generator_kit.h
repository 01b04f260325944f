// What the three generators share: the services they run on, the pause
// between groups and the file number of the recording (their random draw is
// common/'s).
#pragma once

#include "common/random_draw.h"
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

}  // namespace tonelark
