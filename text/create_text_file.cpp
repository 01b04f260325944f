#include "text/create_text_file.h"

#include <string>

#include "shell/error_handler.h"
#include "shell/program.h"
#include "text/file_text.h"

namespace tonelark {

namespace {

constexpr int kWorkingFileNumber = 1;
constexpr char kTitle[] = "Enter text - enter <CTRL-X> on a blank line when complete - <CTRL-Y> aborts";
constexpr char kEndText[] = "\x18";      // Ctrl-X alone on a line
constexpr char kAbandonText[] = "\x19";  // Ctrl-Y alone on a line
constexpr char kExtension[] = ".CWT";

std::string UpperCase(std::string text) {
  for (char& ch : text) {
    if (ch >= 'a' && ch <= 'z') {
      ch = static_cast<char>(ch - 'a' + 'A');
    }
  }
  return text;
}

}  // namespace

void RunCreateTextFile(Program& p) {
  Console& console = p.console;
  console.Color(14, 1);
  console.Cls();
  int fg = 14;
  int bg = 4;
  const int red = WindowKit::ColorAttr(fg, bg);
  WindowGuard title_bar(p.windows, 1, 1, 3, 80, red, kBorderDoubleSides, 0, 1);
  p.windows.WindowPrint(1, kTitle);
  console.ViewPrint(4, 25);
  console.Color(15, 1);
  p.files.OpenOutput(kWorkingFileNumber, kTextWorkingFile);

  for (;;) {
    const std::string line = console.LineInputPlain();
    if (line == kAbandonText) {
      p.files.Close(kWorkingFileNumber);
      console.ViewPrintReset();
      title_bar.Remove();
      return;
    }
    if (line == kEndText) {
      break;
    }
    p.files.PrintLine(kWorkingFileNumber, TypedTextToFileText(line));
  }

  // Asked again for as long as the names typed are taken.
  for (;;) {
    p.files.Close(kWorkingFileNumber);
    p.SweepUp();
    WindowGuard name_window(p.windows, 11, 19, 3, 42, red, kBorderDoubleTopBottom, 1, 1);
    console.Locate(12, 21);
    console.Color(14, 4);
    const std::string typed = console.LineInput(kTextNamePrompt);
    if (!typed.empty() &&
        RenameWorkingFile(p, kTextWorkingFile, TypedTextToFileText(UpperCase(typed + kExtension))) ==
            RenameResult::kNameTaken) {
      name_window.Remove();
      continue;
    }
    console.ViewPrintReset();
    p.SweepDown();
    name_window.Remove();
    title_bar.Remove();
    return;
  }
}

}  // namespace tonelark
