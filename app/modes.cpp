/*
 * Fills the program's table of modes, indexed by menu item number, and leaves slot 0 untouched; it
 * runs once, before start-up and the menu.
 */
#include "app/modes.h"

#include "generators/call_signs.h"
#include "generators/random_characters.h"
#include "generators/random_words.h"
#include "shell/parameters_dialog.h"
#include "shell/program.h"
#include "text/create_text_file.h"
#include "text/keyboard_keyer.h"
#include "text/send_text_file.h"
#include "tutor/tutor_menu.h"

namespace tonelark {

void RegisterModes(Program& program) {
  program.modes[1] = RunKeyboardKeyer;
  // Called here, unlike its neighbours: the slot holds what the call returns, not the function
  // itself.
  program.modes[2] = DefaultParametersMode();
  program.modes[3] = RunTutor;
  program.modes[4] = RunCreateTextFile;
  program.modes[5] = RunSendTextFile;
  program.modes[6] = RunCallSigns;
  program.modes[7] = RunRandomWords;
  program.modes[8] = RunRandomCharacters;
}

}  // namespace tonelark
