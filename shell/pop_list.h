// A pop-up list: a titled box of items with a bar the learner moves with the
// arrow keys and takes with Enter. The box is drawn straight onto the Screen,
// outside the window stack; the caller's windows cover or restore it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "shell/console.h"
#include "shell/window_kit.h"

namespace tonelark {

// Where the list stands: the item at the top of the visible rows and the item
// under the bar, both numbered from 1.
struct PopListState {
  int top = 1;
  int current = 1;
  bool operator==(const PopListState&) const = default;
};

enum class PopListAction { kStay, kTake, kCancel };

struct PopListStep {
  PopListState state;
  PopListAction action = PopListAction::kStay;
  bool chirp = false;  // the key was refused, or its move was cut short at an end
};

// One key of the list, without side effects. Up/Down move one, PgUp/PgDn move
// `visible`, Home/End jump to the ends; a move past an end stops there and
// chirps; the view scrolls just far enough to keep the bar in sight. Enter
// takes the current item, Esc cancels; any other key chirps.
// REQUIRES: visible >= 1; 1 <= state.current <= count unless count is 0.
PopListStep StepPopList(PopListState state, int count, int visible, std::string_view key);

// Shows the list centred on the screen (placement 0; the only one there is)
// and waits on console.WaitKey() until Enter or Esc. Returns the number
// (1..count) of the item taken with Enter, 0 for Esc. The frame and items are
// in itemFg on itemBg, the title in titleFg on titleBg, the bar in itemBg on
// itemFg mod 8 (colours as WindowKit::ColorAttr takes them). shadow 1 darkens
// a shadow one row below and two columns left, and is reset to 0.
// REQUIRES: 0 <= count <= items.size(); visible >= 1.
int PopList(Console& console, WindowKit& kit, std::string_view title, int visible, int count,
            const std::vector<std::string>& items, int itemFg, int itemBg, int titleFg,
            int titleBg, int placement, int& shadow);

}  // namespace tonelark
