// The program's entry: loads the settings, derives the timing, sets the
// error trap, shows the title screen, builds the code tables, fills the main
// menu, calibrates the busy-wait loop while the title is on view, and clears
// the screen for the main menu.
#pragma once

namespace tonelark {

struct Program;

inline constexpr char kTitleFileName[] = "TONELARK.SCR";

// Raises the settings file's errors, which end the program (the trap is not
// set yet). Any error after the trap is set is reported and start-up goes on.
void StartUp(Program& program);

}  // namespace tonelark
