// The drills' history lines as progress figures, for `tonelark stats`.
#pragma once

#include <optional>

#include "common/progress.h"
#include "drills/drill_kit.h"

namespace tonelark {

// Whether this version can read the drill's lines (a later one may add
// drills; their lines are no damage).
bool KnownDrill(const DrillLine& line);

// Nothing for a drill this version does not know, or a line of its that
// cannot be read.
std::optional<SessionFigures> DrillFigures(const DrillLine& line);

}  // namespace tonelark
