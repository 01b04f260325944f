// The one error handler of the program, and the working-file rename that
// every file-writing mode shares.
//
// A mode that fails with a numbered error ends: the menu loop catches the
// error, the mode's windows unwind, OnRunError shows its message window for
// 3 seconds (a key cuts it short and stays for the menu) and the main menu
// comes back. The one error a mode survives is a rename onto a taken name,
// which RenameWorkingFile reports itself and then returns to the mode.
#pragma once

#include <string>

#include "platform/basic_error.h"
#include "shell/desk.h"
#include "shell/files.h"

namespace tonelark {

// Shows the message window for the error's code. For 58 it also clears the
// screen, ready for the mode to go on.
void OnRunError(const Desk& desk, const BasicError& error);

// How a rename of the working file ended when it did not raise.
enum class RenameResult { kRenamed, kNameTaken, kNoName };

// Renames the working file of `files` to the name typed, blanks around it
// dropped. A
// name of only blanks leaves the file as it is (kNoName); a taken name is
// reported by OnRunError and comes back as kNameTaken, so the mode goes on;
// every other failure is raised.
[[nodiscard]] RenameResult RenameWorkingFile(const Desk& desk, FileTable& files,
                                             const std::string& workingName, const std::string& newName);

}  // namespace tonelark
