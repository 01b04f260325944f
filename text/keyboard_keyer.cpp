/*
 * Passes keys one at a time from the keyboard to SendChar, below a fixed title bar. The next key
 * is read only after SendChar returns, and the end key leads to the screen cleanup.
 */
#include "text/keyboard_keyer.h"

#include <string>

#include "shell/number_text.h"
#include "shell/program.h"

namespace tonelark {

namespace {

constexpr char kEndKey[] = "=";

}  // namespace

void RunKeyboardKeyer(Program& p) {
  Console& console = p.console;
  // Built once: the title shows the speed and pitch the mode started with.
  const std::string title = "speed:" + NumberText(p.settings.speedWpm) +
                            " freq:" + NumberText(p.settings.toneHz) +
                            "   Tonelark Plus keyboard keyer    press <=> to exit";
  console.Cls();
  console.Color(kYellowOnBlue);
  WindowGuard title_bar(p.windows, TitleBarSpec(kYellowOnRed, kBorderDoubleTopBottom));
  p.windows.WindowPrint(1, title);
  console.ViewPrint(4, 25);

  for (;;) {
    std::string keyChar = console.WaitKey();
    // Tested before sending, so the end key itself is not keyed.
    if (keyChar == kEndKey) {
      break;
    }
    p.SendChar(keyChar);
  }

  console.Color(kYellowOnBlue);
  console.ViewPrintReset();
  p.SweepDown();
  title_bar.Remove();
}

}  // namespace tonelark
