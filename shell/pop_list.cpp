/*
 * Draws the list once, then loops: paint the item rows, park the cursor, wait for a key, and let
 * StepPopList turn that key into the next state. The step function touches neither screen nor
 * speaker, so PopList alone sounds the chirp and acts on the result. Only the item rows are
 * repainted for each key; frame, title, rule and shadow stay as first drawn. Nothing under the box
 * is saved.
 */
#include "shell/pop_list.h"

#include <algorithm>
#include <cstdint>

namespace tonelark {

namespace {

constexpr std::uint8_t kRuleGlyph = 205;       // ═
constexpr std::uint8_t kRuleLeftGlyph = 198;   // ╞
constexpr std::uint8_t kRuleRightGlyph = 181;  // ╡
constexpr std::uint8_t kSideGlyph = 179;       // │
constexpr std::uint8_t kMoreAboveGlyph = 30;   // ▲
constexpr std::uint8_t kMoreBelowGlyph = 31;   // ▼

constexpr int kCentreRow = 12;
constexpr int kCentreCol = 40;
constexpr int kShadowColsLeft = 2;

void Chirp(Speaker& speaker) {
  speaker.Tone(1000, 1);
  speaker.Tone(1500, 2);
  speaker.Tone(500, 1);
}

// The box's place and colours, fixed while the list is up.
struct ListBox {
  int top_row;
  int left_col;
  int height;
  int width;
  std::uint8_t item_attr;
  std::uint8_t title_attr;
  std::uint8_t bar_attr;

  // Rows 0 to 2 of the box are the top border, the title and the rule.
  int first_item_row() const { return top_row + 3; }
  int right_col() const { return left_col + width - 1; }
};

void FillInside(Screen& screen, const ListBox& box, int row, std::uint8_t attr) {
  for (int c = box.left_col + 1; c < box.right_col(); ++c) {
    // A long item or a tall list can push the box past the screen's edges, so cells outside are
    // skipped.
    if (row >= 1 && row <= Screen::kRows && c >= 1 && c <= Screen::kCols) {
      screen.Set(row, c, Cell{' ', attr});
    }
  }
}

void DrawItemRows(Screen& screen, const ListBox& box, int visible, int count,
                  const std::vector<std::string>& items, PopListState state) {
  for (int i = 0; i < visible; ++i) {
    const int item = state.top + i;
    const int row = box.first_item_row() + i;
    const std::uint8_t attr = item == state.current ? box.bar_attr : box.item_attr;
    FillInside(screen, box, row, attr);
    // Rows past the last item keep only their fill, so a list shorter than its box shows blank
    // rows.
    if (item <= count) {
      PutText(screen, row, box.left_col + 2, items[static_cast<std::size_t>(item - 1)], attr);
    }
    std::uint8_t side = kSideGlyph;
    if (i == 0 && state.top > 1) {
      side = kMoreAboveGlyph;
    }
    // Tested second, so a one-row list with more items both ways shows the down arrow.
    if (i == visible - 1 && state.top + visible - 1 < count) {
      side = kMoreBelowGlyph;
    }
    PutText(screen, row, box.right_col(), std::string(1, static_cast<char>(side)), box.item_attr);
  }
}

struct CursorSpot {
  int row, col;
};

// On the first letter of the bar's item; on the bar's first cell when the
// item is blank or there is none.
void PlaceCursorOnBar(Screen& screen, const ListBox& box, int count, const std::vector<std::string>& items,
                      PopListState state) {
  int col = box.left_col + 2;
  if (state.current >= 1 && state.current <= count) {
    const std::string& item = items[static_cast<std::size_t>(state.current - 1)];
    const std::size_t letter = item.find_first_not_of(' ');
    if (letter != std::string::npos) {
      col += static_cast<int>(letter);
    }
  }
  // The clamp keeps the cursor on the screen even when the box runs off it.
  const int row = box.first_item_row() + state.current - state.top;
  screen.SetCursor(std::clamp(row, 1, Screen::kRows), std::clamp(col, 1, Screen::kCols));
}

// The bar: the items' colours the other way round, on a dark background.
Colours BarColours(Colours items) {
  // The mask keeps the low three colour bits and drops the brightness bit, so a bright foreground
  // becomes its dark counterpart.
  return Colours{items.bg, static_cast<Colour>(static_cast<int>(items.fg) & 7)};
}

}  // namespace

PopListStep StepPopList(PopListState state, int count, int visible, std::string_view pressed) {
  PopListStep step{state, PopListAction::kStay, false};
  // Esc comes before the empty-list test, so a list without items can still be left; there Enter
  // chirps too.
  if (pressed == key::kEsc) {
    step.action = PopListAction::kCancel;
    return step;
  }
  if (count < 1) {
    step.chirp = true;
    return step;
  }
  if (pressed == key::kEnter) {
    step.action = PopListAction::kTake;
    return step;
  }
  int target;
  if (pressed == key::kUp) {
    target = state.current - 1;
  } else if (pressed == key::kDown) {
    target = state.current + 1;
  } else if (pressed == key::kPgUp) {
    target = state.current - visible;
  } else if (pressed == key::kPgDn) {
    target = state.current + visible;
  } else if (pressed == key::kHome) {
    target = 1;
  } else if (pressed == key::kEnd) {
    target = count;
  } else {
    step.chirp = true;
    return step;
  }
  // With 10 items, 4 visible, top 6 and the bar on 9, PgDn aims at 13: it chirps, stops at 10, and
  // top becomes 10 - 4 + 1 = 7.
  step.chirp = target < 1 || target > count;
  target = std::clamp(target, 1, count);
  step.state.current = target;
  if (target < state.top) {
    step.state.top = target;
  } else if (target > state.top + visible - 1) {
    step.state.top = target - visible + 1;
  }
  return step;
}

int PopList(Console& console, Screen& screen, Speaker& speaker, std::string_view title,
            const std::vector<std::string>& items, int visible, const ListStyle& style) {
  // The header asks for at least 1; smaller values are raised to it here.
  visible = std::max(visible, 1);
  const int count = static_cast<int>(items.size());

  std::size_t longest = title.size();
  for (int i = 0; i < count; ++i) {
    longest = std::max(longest, items[static_cast<std::size_t>(i)].size());
  }
  // Two border columns and a blank on either side of the longest text; the height adds two
  // borders, the title and the rule.
  const int width = static_cast<int>(longest) + 4;
  const int height = visible + 4;
  // Ten visible rows make a height of 14, from row 12 - 7 = 5 to row 18.
  const ListBox box{kCentreRow - height / 2,
                    kCentreCol - width / 2,
                    height,
                    width,
                    WindowAttr(style.items),
                    WindowAttr(style.title),
                    WindowAttr(BarColours(style.items))};

  DrawFrame(screen, box.top_row, box.left_col, height, width, box.item_attr, kBorderDoubleTopBottom);
  const int title_row = box.top_row + 1;
  FillInside(screen, box, title_row, box.title_attr);
  PutText(screen, title_row, CentredStartCol(box.left_col, width, static_cast<int>(title.size())), title,
          box.title_attr);
  // Spans the full width, so its end glyphs replace the frame's side lines and join the rule to
  // them.
  std::string rule(static_cast<std::size_t>(width), static_cast<char>(kRuleGlyph));
  rule.front() = static_cast<char>(kRuleLeftGlyph);
  rule.back() = static_cast<char>(kRuleRightGlyph);
  PutText(screen, box.top_row + 2, box.left_col, rule, box.item_attr);
  if (style.shadow) {
    CastShadow(screen, box.top_row, box.left_col, height, width, kShadowColsLeft);
  }

  // The terminal's cursor stands on the bar's first letter, where a screen
  // reader or a braille display looks, and goes back when the list ends.
  const CursorSpot before{screen.cursor_row(), screen.cursor_col()};
  const auto take_back = [&screen, before](int result) {
    screen.SetCursor(before.row, before.col);
    return result;
  };
  PopListState state;
  while (true) {
    DrawItemRows(screen, box, visible, count, items, state);
    PlaceCursorOnBar(screen, box, count, items, state);
    const PopListStep step = StepPopList(state, count, visible, console.WaitKey());
    if (step.chirp) {
      Chirp(speaker);
    }
    // The chirp sounds before the moved bar is painted, as the new state is drawn only at the top
    // of the next pass.
    state = step.state;
    if (step.action == PopListAction::kTake) {
      return take_back(state.current);
    }
    if (step.action == PopListAction::kCancel) {
      return take_back(0);
    }
  }
}

}  // namespace tonelark
