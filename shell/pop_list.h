// A pop-up list: a titled box of items with a bar the learner moves with the
// arrow keys and takes with Enter. The box is drawn straight onto the Screen,
// outside the window stack; the caller's windows cover or restore it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/pc.h"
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
PopListStep StepPopList(PopListState state, int count, int visible, std::string_view pressed);

// How a list looks: the frame and items in `items`, the title row in
// `title`, the bar in the items' background on their foreground (less its
// brightness), and a shadow one row below and two columns left. The defaults
// are the menus' white and light cyan on black.
struct ListStyle {
  Colours items = kWhiteOnBlack;
  Colours title{Colour::kLightCyan, Colour::kBlack};
  bool shadow = true;
};

// Draws `items` on `screen` in a list of `visible` rows centred on it and
// waits on console.WaitKey() until Enter or Esc; a refused key chirps on
// `speaker`. Returns the number (1..size) of the item taken with Enter, 0
// for Esc.
// REQUIRES: visible >= 1.
int PopList(Console& console, Screen& screen, Speaker& speaker, std::string_view title,
            const std::vector<std::string>& items, int visible, const ListStyle& style = {});

}  // namespace tonelark
