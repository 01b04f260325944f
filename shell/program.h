// Everything one run of the trainer keeps, reached through one object: the
// PC and the services on it, the settings and their timing, the code tables
// and the keyer, the window stack, the open files, and the few flags that
// outlive a mode. Modes get a Program& and nothing else.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "engine/busy_loop.h"
#include "engine/code_table.h"
#include "engine/keyer.h"
#include "engine/settings.h"
#include "platform/pc.h"
#include "shell/console.h"
#include "shell/files.h"
#include "shell/random.h"
#include "shell/window_kit.h"

namespace tonelark {

struct Program;

// A mode of the main menu: runs until the learner leaves it, then returns to
// the menu loop. Errors it does not handle itself reach the error handler.
using Mode = std::function<void(Program&)>;

struct Program {
  explicit Program(Pc& pc, double passes_per_second = BusyLoop::kPassesPerSecond);
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // Keys `keyChar` (which the keyer may replace by a prosign's label).
  void SendChar() { keyer.SendChar(keyChar); }
  void SweepUp() { tonelark::SweepUp(pc.speaker); }
  void SweepDown() { tonelark::SweepDown(pc.speaker); }

  Pc& pc;
  Console console;
  WindowKit windows;
  FileTable files;
  Random random;

  Settings settings;
  Timing timing;
  CodeTables tables;
  BusyLoop busy;
  std::string keyChar;
  Keyer keyer;

  // Set once the error trap is in place; before it, an error ends the program.
  bool trapSet = false;
  // Whether the last rename found its new name taken.
  bool nameTaken = false;
  // The default-parameters dialog's flags, kept for the whole run.
  bool settingsTouched = false;
  bool editCancelled = false;

  // Shown once on the title screen when sound could not be had.
  std::string soundNotice;

  // Filled at start-up.
  std::vector<std::string> mainMenuItems;
  // The modes of main-menu items 1 to 8 (RegisterModes, app/modes.h).
  std::array<Mode, 9> modes{};
};

}  // namespace tonelark
