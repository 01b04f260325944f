// The services the tutor runs on: the desk's three; the screen and speaker
// of its menus; the keys and clock of the pauses a waiting key does not cut
// short; the random draws of practice and drill; the code tables of the
// teaching order; and the busy-wait loop of the drill's gaps.
#pragma once

#include "engine/busy_loop.h"
#include "engine/code_table.h"
#include "platform/pc.h"
#include "shell/console.h"
#include "shell/random.h"
#include "shell/sender.h"
#include "shell/window_kit.h"

namespace tonelark {

struct TutorKit {
  Console& console;
  WindowKit& windows;
  Sender& sender;
  Screen& screen;
  Speaker& speaker;
  Keys& keys;
  Clock& clock;
  Random& random;
  const CodeTables& tables;
  BusyLoop& busy;
};

}  // namespace tonelark
