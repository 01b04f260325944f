/*
 * Turns a numbered error into tones and a message window. OnRunError clears the screen, picks text
 * and window by error code and has ShowMessage hold the window until time or a key ends it.
 * RenameWorkingFile passes a trimmed name to the FileTable and calls OnRunError itself for a taken
 * name, while other errors travel on to its caller.
 */
#include "shell/error_handler.h"

#include "shell/files.h"
#include "shell/number_text.h"

namespace tonelark {

namespace {

constexpr double kMessageSeconds = 3;

struct MessageWindow {
  int row, col, width;
};

// Column plus half the width is 40 in all three (29 + 11, 28 + 12, 25 + 15), so the windows share
// one middle; a new width needs a new column.
constexpr MessageWindow kNarrowWindow{12, 29, 22};
constexpr MessageWindow kNameWindow{12, 28, 24};
constexpr MessageWindow kWideWindow{12, 25, 30};

void ErrorTones(Sender& sender) {
  sender.Tone(200, 0.4);
  sender.Tone(140, 0.4);
}

// Yellow on magenta, single sides with double top and bottom, text centred.
void ShowMessage(const Desk& p, const MessageWindow& w, const std::string& text) {
  WindowGuard window(p.windows, WindowSpec{.row = w.row,
                                           .col = w.col,
                                           .width = w.width,
                                           .colours = {Colour::kYellow, Colour::kMagenta},
                                           .border = kBorderDoubleTopBottom});
  p.windows.WindowPrint(1, text);
  p.console.WaitSecondsOrKey(kMessageSeconds);
  window.Remove();
}

}  // namespace

void OnRunError(const Desk& p, const BasicError& error) {
  Console& console = p.console;
  console.Cls();
  console.ViewPrintReset();
  // Cls blanks just the print region, so it runs again after the reset to reach rows outside a
  // region the mode had set.
  console.Cls();
  switch (error.code()) {
    case kFileAlreadyExists:
      console.Cls();
      console.Beep();
      console.Beep();
      ShowMessage(p, kNarrowWindow, "FILE ALREADY EXISTS");
      console.Cls();
      return;
    case kFileNotFound:
      ErrorTones(p.sender);
      ShowMessage(p, kNarrowWindow, "FILE DOES NOT EXIST");
      return;
    case kBadFileNameOrNumber:
      console.Color(kYellowOnRed);
      console.Cls();
      ErrorTones(p.sender);
      ShowMessage(p, kNameWindow, "INCOMPLETE FILE NAME");
      return;
    default:
      ErrorTones(p.sender);
      // NumberText puts a blank before a positive number, so code 62 shows with two blanks after
      // "ERROR".
      ShowMessage(p, kWideWindow, "ERROR " + NumberText(static_cast<float>(error.code())) + " HAS OCCURED");
      return;
  }
}

RenameResult RenameWorkingFile(const Desk& desk, FileTable& files, const std::string& workingName,
                               const std::string& newName) {
  const std::string name = TrimmedName(newName);
  if (name.empty()) {
    return RenameResult::kNoName;
  }
  try {
    files.Rename(workingName, name);
    return RenameResult::kRenamed;
  } catch (const BasicError& e) {
    if (e.code() != kFileAlreadyExists) {
      throw;
    }
    OnRunError(desk, e);
    return RenameResult::kNameTaken;
  }
}

}  // namespace tonelark
