// Main-menu item 7: an endless stream of words from the word list,
// optionally recorded in UNTITLED.WRD and renamed at the end.
#pragma once

#include "generators/generator_kit.h"
#include "shell/random.h"

namespace tonelark {

// Runs until a key is pressed while sending, then returns to the menu.
// Blocks while it sends. Raises BasicError for a failure of the recording or
// of the rename other than a taken name.
void RunRandomWords(const GeneratorKit& kit);

// A word number, whole part of r * WordCount() + 1: 1 to WordCount(), each
// equally likely.
int DrawWordNumber(Random& random);

}  // namespace tonelark
