// Everything one run of the trainer keeps, reached through one object: the
// PC and the services on it, the settings and their timing, the code tables
// and the keyer, the window stack and the open files. Modes get a Program&;
// what only one mode remembers between its runs lives with that mode.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "engine/busy_loop.h"
#include "engine/code_table.h"
#include "engine/keyer.h"
#include "engine/settings.h"
#include "engine/timing.h"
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

  // The keying of the settings in force, on the speed scale in force.
  Keying keying() const { return KeyingFor(settings, speedScale); }
  // Keys `keyChar` at the settings in force; the keyer may replace it by a
  // prosign's label.
  void SendChar(std::string& keyChar) { keyer.SendChar(keyChar, keying()); }
  void SweepUp() { tonelark::SweepUp(pc.speaker); }
  void SweepDown() { tonelark::SweepDown(pc.speaker); }

  Pc& pc;
  Console console;
  WindowKit windows;
  FileTable files;
  Random random;

  Settings settings;
  // The trainer's own, unless the command line asks for PARIS.
  SpeedScale speedScale = SpeedScale::kTrainer;
  // Busy-wait passes a second, measured at start-up.
  float loopsPerSecond = 0;
  CodeTables tables;
  BusyLoop busy;
  Keyer keyer;

  // Shown once on the title screen when sound could not be had.
  std::string soundNotice;

  // Filled at start-up.
  std::vector<std::string> mainMenuItems;
  // The modes of main-menu items 1 to 8 (RegisterModes, app/modes.h).
  std::array<Mode, 9> modes{};
};

}  // namespace tonelark
