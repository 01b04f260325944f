// The owner of one run of the trainer: the PC and the services built on it,
// the settings, the code tables, the keyer and the window stack, the open
// files, the main menu and its modes. app/ builds it and hands each mode
// the parts that mode names (app/modes.h); no mode receives the whole.
// What only one mode remembers between its runs lives with that mode.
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
#include "shell/desk.h"
#include "shell/files.h"
#include "shell/random.h"
#include "shell/sender.h"
#include "shell/window_kit.h"

namespace tonelark {

struct Program;

// A mode of the main menu as the menu loop runs it: cuts the parts it uses
// from the Program, runs until the learner leaves it, then returns. Errors it
// does not handle itself reach the error handler.
using Mode = std::function<void(Program&)>;

struct Program {
  explicit Program(Pc& pc, double passes_per_second = BusyLoop::kPassesPerSecond);
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  Pc& pc;
  Console console;
  WindowKit windows;
  FileTable files;
  Random random;

  Settings settings;
  // Busy-wait passes a second, measured at start-up.
  float loopsPerSecond = 0;
  CodeTables tables;
  BusyLoop busy;
  Keyer keyer;
  Sender sender{keyer, pc.speaker, settings};
  Desk desk{console, windows, sender};

  // Shown once on the title screen when sound could not be had.
  std::string soundNotice;

  // Filled at start-up.
  std::vector<std::string> mainMenuItems;
  // The modes of main-menu items 1 to 8 (RegisterModes, app/modes.h).
  std::array<Mode, 9> modes{};
};

}  // namespace tonelark
