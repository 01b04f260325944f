#include "shell/working_file_name.h"

#include "shell/error_handler.h"
#include "shell/files.h"

namespace tonelark {

void NameWorkingFile(const Desk& p, FileTable& files, const NameQuestion& question, int number,
                     const std::string& workingName, const FileNameOf& nameOf) {
  for (;;) {
    p.sender.SweepUp();
    WindowGuard window(p.windows, question.window);
    p.console.Locate(question.window.row + 1, question.window.col + 2);
    p.console.Color(question.colours.value_or(question.window.colours));
    const std::string typed = TrimmedName(p.console.LineInput(question.prompt));
    if (question.removeBeforeSweep) {
      window.Remove();
      p.sender.SweepDown();
    }
    if (question.afterAnswerBeforeRename) {
      p.console.Color(question.afterAnswer);
    }
    // Renamed while still open and held, so no other trainer can take the
    // working file between the last line and the new name.
    const bool taken =
        !typed.empty() &&
        RenameWorkingFile(p, files, workingName, nameOf ? nameOf(typed) : typed) == RenameResult::kNameTaken;
    p.console.Color(question.afterAnswer);
    if (taken) {
      continue;  // the guard takes the window down before it opens again
    }
    files.Close(number);
    if (!question.removeBeforeSweep) {
      p.sender.SweepDown();
      window.Remove();
    }
    return;
  }
}

}  // namespace tonelark
