// Main-menu item 1, the keyboard keyer: every key typed is keyed at once as
// Morse, with its echo, until "=".
#pragma once

namespace tonelark {

struct Desk;

// Keys each typed key in the order typed (keys typed ahead wait in the
// keyboard buffer); "=" ends the mode when its turn comes. Blocks on the
// keyboard and the tone service. Raises the tone service's error 5 for a
// pitch it refuses; the mode's window is removed on every way out.
void RunKeyboardKeyer(const Desk& desk);

}  // namespace tonelark
