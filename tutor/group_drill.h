// The drill that closes each tutor group: random characters from a stretch
// of the teaching order, keyed in groups of five until the learner presses
// "=".
#pragma once

#include "tutor/lessons.h"

namespace tonelark {

struct TutorKit;

// Prints the heading "GROUP #<label>  PRACTICE - ..." and an empty line,
// waits for any key (drawing and dropping one random number per look, so how
// long the learner waits moves the sequence on), then keys entries
// range.low + 1 to range.high of learnOrder at random, a space after every
// fifth, with BusyWait(1200) before each character and BusyWait(2200) after
// each group. Returns only when "=" is read at the start of a character; the
// caller then goes to the main menu. Prints in the colours in force.
// REQUIRES: 0 <= range.low < range.high <= 44.
void GroupDrill(const TutorKit& kit, const DrillRange& range);

}  // namespace tonelark
