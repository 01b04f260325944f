#include "app/modes.h"

#include "shell/program.h"

namespace tonelark {

void RegisterModes(Program& /*program*/) {
  // Items 1 to 8 join here as their modes are built; until then the menu
  // answers them with its tick.
}

}  // namespace tonelark
