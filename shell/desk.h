// What every screen of the trainer works with: the console it prints on and
// reads keys from, the window kit, and the sender it keys with. A mode that
// needs more gets a kit of its own that starts with a Desk.
#pragma once

#include "shell/console.h"
#include "shell/sender.h"
#include "shell/window_kit.h"

namespace tonelark {

struct Desk {
  Console& console;
  WindowKit& windows;
  Sender& sender;
};

}  // namespace tonelark
