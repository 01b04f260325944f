// Main-menu item 8: an endless stream of random characters in groups of
// five, optionally recorded in untitled.rc and renamed at the end.
#pragma once

#include "generators/generator_kit.h"

namespace tonelark {

// Runs until a key is pressed while sending, then returns to the menu.
// Blocks while it sends. Raises BasicError for a failure of the recording
// (create, write, close) or of the rename other than a taken name.
void RunRandomCharacters(const GeneratorKit& kit);

// One code-table entry from the 40 plain characters, each equally likely: a
// draw of 0 is drawn again, so no prosign entry and no entry is favoured.
int DrawPlainEntry(Random& random);

}  // namespace tonelark
