/*
 * Blocks until a key is pressed: waiting keys are drained before the opening sweep, and the frame
 * is removed before the closing one.
 */
#include "common/summary_window.h"

#include <algorithm>

#include "engine/keyer.h"
#include "shell/colours.h"

namespace tonelark {

void ShowSummaryWindow(Console& console, WindowKit& windows, Speaker& speaker,
                       const std::vector<std::string>& lines) {
  const int height = static_cast<int>(lines.size()) + 2;
  // On 25 rows, ten lines give a height of 12 and a top of 7; a tall window starts no higher than
  // row 2.
  const int top = std::max(2, (Screen::kRows - height) / 2 + 1);
  while (!console.Inkey().empty()) {
  }
  SweepUp(speaker);
  WindowGuard window(windows, WindowSpec{.row = top,
                                         .col = 2,
                                         .height = height,
                                         .width = 78,
                                         .colours = kWhiteOnBlack,
                                         .border = kBorderDouble});
  // Reads front() and back() unchecked, so `lines` must not be empty.
  windows.WindowPrint(1, lines.front());
  for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
    windows.WindowPrintAt(static_cast<int>(i) + 1, 2, lines[i]);
  }
  windows.WindowPrint(static_cast<int>(lines.size()), lines.back());
  console.WaitKey();
  window.Remove();
  SweepDown(speaker);
}

}  // namespace tonelark
