// What a mode keyed, read back from the simulated speaker's tone timeline,
// for tests that check by ear what the screen claims was sent.
#pragma once

#include <string>
#include <vector>

#include "engine/code_table.h"
#include "platform/sim/sim_pc.h"

namespace tonelark {

// Whether a tone belongs to a sweep up or down (each of its tones lasts 0.12
// ticks), which the menu and the modes play around what they key.
bool IsSweepTone(const ToneEvent& e);

// One sign as the speaker played it: ' ' for a character gap of its own.
struct HeardSign {
  char sign;  // '#' for a pattern the code table does not hold
  int hz;
  double dit_ticks;  // the silence after its first element
};

// The signs keyed since `from_s`: from the first tone that is no sweep up to
// the next sweep. A silence after a tone is the gap after an element; a
// silence after a silence ends a character (or is a blank of its own). An
// element is a dah when it is longer than twice the gap after it.
std::vector<HeardSign> HeardSignsSince(const std::vector<ToneEvent>& timeline, double from_s,
                                       const CodeTables& tables);

// The signs as one text.
std::string TextOf(const std::vector<HeardSign>& heard);

}  // namespace tonelark
