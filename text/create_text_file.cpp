/*
 * Sets up a title bar and a scrolling text area, then copies typed lines to a numbered file until
 * a control mark arrives. Abandoning closes the file here; finishing hands it, still open, to
 * NameWorkingFile. Both ways out restore the full screen.
 */
#include "text/create_text_file.h"

#include <string>

#include "engine/upper_case.h"
#include "shell/desk.h"
#include "shell/files.h"
#include "shell/working_file_name.h"
#include "text/file_text.h"

namespace tonelark {

namespace {

constexpr int kWorkingFileNumber = 1;
constexpr char kTitle[] = "Enter text - enter <CTRL-X> on a blank line when complete - <CTRL-Y> aborts";
constexpr char kEndText[] = "\x18";      // Ctrl-X alone on a line
constexpr char kAbandonText[] = "\x19";  // Ctrl-Y alone on a line
constexpr char kExtension[] = ".CWT";
constexpr NameQuestion kNameQuestion{
    .window = {.row = 11, .col = 19, .width = 42, .colours = kYellowOnRed, .border = kBorderDoubleTopBottom},
    .prompt = kTextNamePrompt,
    .afterAnswer = kYellowOnRed};

}  // namespace

void RunCreateTextFile(const Desk& p, FileTable& files) {
  Console& console = p.console;
  console.Color(kYellowOnBlue);
  console.Cls();
  WindowGuard title_bar(p.windows, TitleBarSpec(kYellowOnRed, kBorderDoubleSides));
  p.windows.WindowPrint(1, kTitle);
  // Keeps scrolling within rows 4 to 25, so long texts don't push the title bar away.
  console.ViewPrint(4, 25);
  console.Color(kWhiteOnBlue);
  files.OpenOutput(kWorkingFileNumber, kTextWorkingFile);

  for (;;) {
    const std::string line = console.LineInputPlain();
    // The whole line must match, so a Ctrl-Y after other characters counts as text.
    if (line == kAbandonText) {
      files.Close(kWorkingFileNumber);
      console.ViewPrintReset();
      title_bar.Remove();
      return;
    }
    if (line == kEndText) {
      break;
    }
    files.PrintLine(kWorkingFileNumber, TypedTextToFileText(line));
  }

  // The extension is added unconditionally: "song" becomes "SONG.CWT", but "a.cwt" becomes
  // "A.CWT.CWT".
  NameWorkingFile(p, files, kNameQuestion, kWorkingFileNumber, kTextWorkingFile,
                  [](const std::string& typed) { return UpperCase(typed + kExtension); });
  console.ViewPrintReset();
  title_bar.Remove();
}

}  // namespace tonelark
