// Main-menu item 6: an endless stream of made-up call signs from the prefix
// table, optionally each at a random pitch and speed, optionally recorded in
// untitled.cal and renamed at the end.
#pragma once

#include <string>

#include "common/call_sign_draw.h"
#include "engine/code_table.h"
#include "engine/settings.h"
#include "generators/generator_kit.h"
#include "shell/random.h"

namespace tonelark {

// Runs until a key is pressed while sending, then returns to the menu. Each
// call sign is keyed at its own pitch and speed when those are random; the
// settings are never changed. Blocks while it sends. Raises BasicError for a failure of the recording or of
// the rename other than a taken name, for a random speed of 0 (11) and for a random pitch that the tone
// service refuses (5).
void RunCallSigns(const GeneratorKit& kit);

// Whole part of r * 1500, moved onto randFreqLow or randFreqHigh when it
// falls outside them.
float DrawRandomToneHz(Random& random, const Settings& settings);

// Whole part of r * 50, moved onto randSpeedLow or randSpeedHigh likewise.
float DrawRandomSpeedWpm(Random& random, const Settings& settings);

}  // namespace tonelark
