// The main menu, the hub of the program: every mode starts from its list and
// returns to it; item 9 keys a short farewell and ends the program.
#pragma once

#include <string>
#include <vector>

namespace tonelark {

struct Program;

inline constexpr int kExitItem = 9;

// The nine item texts, in menu order.
std::vector<std::string> MainMenuItems();

// Shows the menu and runs the chosen modes until item 9; returns once the
// farewell has been keyed. A mode that fails with a numbered error is
// reported by the error handler, its windows are removed, and the menu
// shows again. Never grows the stack, however long the session.
void MainMenu(Program& program);

}  // namespace tonelark
