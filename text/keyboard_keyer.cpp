/*
 * Hands each key read from the console straight to the sender, in a blocking loop, until the end
 * key is read. The title bar goes up first, and the view is then limited to rows 4 to 25 below it.
 */
#include "text/keyboard_keyer.h"

#include <string>

#include "shell/desk.h"
#include "shell/number_text.h"

namespace tonelark {

namespace {

constexpr char kEndKey[] = "=";

}  // namespace

void RunKeyboardKeyer(const Desk& p) {
  Console& console = p.console;
  // Built once: the title shows the speed and pitch the mode started with.
  const std::string title = "speed:" + NumberText(p.sender.settings().speedWpm) +
                            " freq:" + NumberText(p.sender.settings().toneHz) +
                            "   Tonelark Plus keyboard keyer    press <=> to exit";
  console.Cls();
  console.Color(kYellowOnBlue);
  WindowGuard title_bar(p.windows, TitleBarSpec(kYellowOnRed, kBorderDoubleTopBottom));
  p.windows.WindowPrint(1, title);
  console.ViewPrint(4, 25);

  for (;;) {
    const std::string keyChar = console.WaitKey();
    // Tested before sending, so the end key itself is not keyed.
    if (keyChar == kEndKey) {
      break;
    }
    p.sender.Send(keyChar);
  }

  console.Color(kYellowOnBlue);
  console.ViewPrintReset();
  p.sender.SweepDown();
  title_bar.Remove();
}

}  // namespace tonelark
