/*
 * Fills the program's table of menu modes, so that choosing an item comes down to calling what is
 * stored under its number. RegisterModes asks MenuMode for each item's callable; most are small
 * lambdas that receive the Program only when they run. The tutor and generator modes then build
 * their kit from that Program at each launch, while the text modes take its parts directly.
 */
#include "app/modes.h"

#include "generators/call_signs.h"
#include "generators/random_characters.h"
#include "generators/random_words.h"
#include "shell/parameters_dialog.h"
#include "text/create_text_file.h"
#include "text/keyboard_keyer.h"
#include "text/send_text_file.h"
#include "tutor/tutor_menu.h"

namespace tonelark {

// The values are matched by position, so their order must follow GeneratorKit's own.
GeneratorKit GeneratorKitOf(Program& program) {
  return {program.console, program.windows, program.sender, program.files,
          program.random,  program.tables,  program.busy,   program.loopsPerSecond};
}

TutorKit TutorKitOf(Program& program) {
  return {program.console, program.windows,  program.sender, program.pc.screen, program.pc.speaker,
          program.pc.keys, program.pc.clock, program.random, program.tables,    program.busy};
}

Mode MenuMode(int item) {
  switch (item) {
    case 1:
      return [](Program& p) { RunKeyboardKeyer(p.desk); };
    case 2:
      return DefaultParametersMode();
    case 3:
      return [](Program& p) { RunTutor(TutorKitOf(p)); };
    case 4:
      return [](Program& p) { RunCreateTextFile(p.desk, p.files); };
    case 5:
      return [](Program& p) { RunSendTextFile(p.desk, p.files, p.pc.disk); };
    case 6:
      return [](Program& p) { RunCallSigns(GeneratorKitOf(p)); };
    case 7:
      return [](Program& p) { RunRandomWords(GeneratorKitOf(p)); };
    case 8:
      return [](Program& p) { RunRandomCharacters(GeneratorKitOf(p)); };
    default:
      // A number outside 1 to 8 gives an empty Mode.
      return {};
  }
}

void RegisterModes(Program& program) {
  for (int item = 1; item <= 8; ++item) {
    // Slots are indexed by the item number itself, so slot 0 is not touched here.
    program.modes[static_cast<std::size_t>(item)] = MenuMode(item);
  }
}

}  // namespace tonelark
