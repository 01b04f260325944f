// The modes behind the main menu's items 1 to 8, and the parts of the
// program each kind of mode is given.
#pragma once

#include "generators/generator_kit.h"
#include "shell/program.h"
#include "tutor/tutor_kit.h"

namespace tonelark {

// Puts every mode in its item of program.modes.
void RegisterModes(Program& program);
// The mode of main-menu item `item` (1-8), as RegisterModes registers it.
Mode MenuMode(int item);

GeneratorKit GeneratorKitOf(Program& program);
TutorKit TutorKitOf(Program& program);

}  // namespace tonelark
