/*
 * Checks a scrolling pick list at two levels. The first test feeds single keys to StepPopList, a
 * step from one state to the next that needs no screen, and compares the new state, the action and
 * the chirp. The fixture then runs the whole PopList on a simulated PC: a script of keys is queued
 * first, the list consumes it, and the tests read back the result, the screen cells, the cursor
 * and the speaker timeline. The box stays on the screen after the list returns, which is what lets
 * the drawing checks run afterwards.
 */
#include "shell/pop_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/sim_pc_test.h"

namespace tonelark {
namespace {

std::string Describe(PopListState s) {
  return "{top " + std::to_string(s.top) + ", current " + std::to_string(s.current) + "}";
}

const char* ActionName(PopListAction a) {
  switch (a) {
    case PopListAction::kStay:
      return "stay";
    case PopListAction::kTake:
      return "take";
    case PopListAction::kCancel:
      return "cancel";
  }
  return "?";
}

// Items count from 1, and top is the item on the first visible row. With 20 items and 5 visible,
// top can reach 20 - 5 + 1 = 16. PgDn from {1, 3} goes to 3 + 5 = 8 and puts it on the last row,
// so top is 8 - 5 + 1 = 4; PgUp from {10, 12} goes to 7 and puts it on the first row. A page that
// would overshoot stops at the end item and chirps, as 16 + 5 = 21 does, while landing exactly on
// 20 is silent.
TEST(PopListStepTest, DecisionTable) {
  using A = PopListAction;
  struct Case {
    const char* key_name;
    std::string key;
    PopListState from;
    PopListState to;
    // Rows that stop early take these defaults: the list stays open, silent, with 20 items and 5
    // visible.
    A action = A::kStay;
    bool chirp = false;
    int count = 20;
    int visible = 5;
  } cases[] = {
      {"Down", key::kDown, {1, 1}, {1, 2}},
      {"Down", key::kDown, {1, 5}, {2, 6}},
      {"Down", key::kDown, {16, 20}, {16, 20}, A::kStay, true},
      {"Up", key::kUp, {3, 5}, {3, 4}},
      {"Up", key::kUp, {3, 3}, {2, 2}},
      {"Up", key::kUp, {1, 1}, {1, 1}, A::kStay, true},
      {"PgDn", key::kPgDn, {1, 1}, {2, 6}},
      {"PgDn", key::kPgDn, {1, 3}, {4, 8}},
      {"PgDn", key::kPgDn, {14, 15}, {16, 20}},
      {"PgDn", key::kPgDn, {14, 16}, {16, 20}, A::kStay, true},
      {"PgDn", key::kPgDn, {16, 20}, {16, 20}, A::kStay, true},
      {"PgUp", key::kPgUp, {16, 20}, {15, 15}},
      {"PgUp", key::kPgUp, {10, 12}, {7, 7}},
      {"PgUp", key::kPgUp, {2, 6}, {1, 1}},
      {"PgUp", key::kPgUp, {1, 4}, {1, 1}, A::kStay, true},
      {"PgUp", key::kPgUp, {1, 1}, {1, 1}, A::kStay, true},
      {"Home", key::kHome, {16, 20}, {1, 1}},
      {"Home", key::kHome, {1, 1}, {1, 1}},
      {"End", key::kEnd, {1, 1}, {16, 20}},
      {"End", key::kEnd, {16, 20}, {16, 20}},
      {"End", key::kEnd, {8, 10}, {16, 20}},
      {"Enter", key::kEnter, {4, 7}, {4, 7}, A::kTake},
      {"Esc", key::kEsc, {4, 7}, {4, 7}, A::kCancel},
      {"Left", key::kLeft, {4, 7}, {4, 7}, A::kStay, true},
      {"Right", key::kRight, {4, 7}, {4, 7}, A::kStay, true},
      {"F1", key::kF1, {4, 7}, {4, 7}, A::kStay, true},
      {"letter", "a", {4, 7}, {4, 7}, A::kStay, true},
      {"Tab", "\t", {4, 7}, {4, 7}, A::kStay, true},
      {"Backspace", key::kBackspace, {4, 7}, {4, 7}, A::kStay, true},
      // Fewer items than rows: the view never moves.
      {"End", key::kEnd, {1, 1}, {1, 3}, A::kStay, false, 3},
      {"PgDn", key::kPgDn, {1, 1}, {1, 3}, A::kStay, true, 3},
      {"Down", key::kDown, {1, 3}, {1, 3}, A::kStay, true, 3},
      // One visible row: every move scrolls.
      {"Down", key::kDown, {4, 4}, {5, 5}, A::kStay, false, 20, 1},
      {"PgUp", key::kPgUp, {4, 4}, {3, 3}, A::kStay, false, 20, 1},
      // Nothing to take.
      {"Enter", key::kEnter, {1, 1}, {1, 1}, A::kStay, true, 0},
      {"Esc", key::kEsc, {1, 1}, {1, 1}, A::kCancel, false, 0},
  };
  for (const Case& c : cases) {
    const PopListStep step = StepPopList(c.from, c.count, c.visible, c.key);
    const std::string where = std::string(c.key_name) + " from " + Describe(c.from) + " with " +
                              std::to_string(c.count) + " items, " + std::to_string(c.visible) + " visible";
    EXPECT_EQ(step.state, c.to) << where << ": went to " << Describe(step.state) << ", wanted "
                                << Describe(c.to);
    EXPECT_EQ(step.action, c.action) << where << ": " << ActionName(step.action) << ", wanted "
                                     << ActionName(c.action);
    EXPECT_EQ(step.chirp, c.chirp) << where << (c.chirp ? ": no chirp" : ": chirped");
  }
}

// 20 items, 5 visible, titled: the box is 17 wide and 9 high, at row 8,
// column 32; items on rows 11-15, the right frame on column 48.
class PopListTest : public SimPcTest {
 protected:
  static constexpr int kTop = 8;
  static constexpr int kLeft = 32;
  static constexpr int kRight = 48;
  // Rows 8 to 10 hold the top frame, the title and the divider, so the items start at row 11.
  static constexpr int kFirstItemRow = 11;

  PopListTest() {
    for (int i = 1; i <= 20; ++i) {
      // The zero keeps every name 7 characters long, which the fixed padding in ItemsFrom relies
      // on.
      items.push_back(std::string("Item ") + (i < 10 ? "0" : "") + std::to_string(i));
    }
  }

  // White items, a yellow-on-blue title.
  static constexpr ListStyle kStyle{.items = kWhiteOnBlack, .title = kYellowOnBlue, .shadow = false};

  // The script must end the list with Enter or Esc, since running out of keys throws InputEnded.
  // The count of pending keys catches the opposite case, a list that ended before the script did.
  // Returns the taken item counted from 1, or 0 for Esc.
  int Run(const std::string& script) {
    keys.Answer(script);
    const int taken = PopList(console, screen, speaker, "Pick a lesson", items, 5, kStyle);
    EXPECT_EQ(keys.pending(), 0u) << "the list stopped before reading every key";
    return taken;
  }

  std::string Box(int row) const {
    std::string out;
    for (int c = kLeft; c <= kRight; ++c) {
      AppendUtf8(out, Cp437ToUnicode(screen.At(row, c).glyph));
    }
    return out;
  }

  // The visible item rows, the bar shown as [..], and the marks.
  std::vector<std::string> Items() const {
    std::vector<std::string> rows;
    for (int r = kFirstItemRow; r < kFirstItemRow + 5; ++r) {
      std::string text = Box(r);
      // The bar colours the cells between the frames and leaves the frame alone, so the first cell
      // inside the frame tells whether the row is the bar.
      if (screen.At(r, kLeft + 1).attr == 0x70) {
        text = "[" + text + "]";
      }
      rows.push_back(text);
    }
    return rows;
  }

  // Builds what Items should return when item `first` is on the top row and the bar is on item
  // `bar`, both from 1. An empty `up` or `down` means nothing lies beyond that end, so the plain
  // frame is drawn there.
  std::vector<std::string> ItemsFrom(int first, int bar, const char* up, const char* down) {
    std::vector<std::string> rows;
    for (int i = 0; i < 5; ++i) {
      const int n = first + i;
      const char* side = i == 0 && *up ? up : i == 4 && *down ? down : "│";
      std::string text = "│ " + items[static_cast<std::size_t>(n - 1)] + "       " + side;
      rows.push_back(n == bar ? "[" + text + "]" : text);
    }
    return rows;
  }

  WindowKit kit{pc};
  std::vector<std::string> items;
};

TEST_F(PopListTest, DrawsTheBox) {
  EXPECT_EQ(Run(key::kEsc), 0);
  EXPECT_EQ(Box(kTop), "╒═══════════════╕");
  EXPECT_EQ(Box(kTop + 1), "│ Pick a lesson │");
  EXPECT_EQ(Box(kTop + 2), "╞═══════════════╡");
  EXPECT_EQ(Items(), ItemsFrom(1, 1, "", "▼"));
  EXPECT_EQ(Box(kTop + 8), "╘═══════════════╛");
  EXPECT_EQ(screen.At(kTop, kLeft - 1), Cell{});
  EXPECT_EQ(screen.At(kTop + 9, kLeft), Cell{});

  EXPECT_EQ(screen.At(kTop, kLeft).attr, 0x0F);
  EXPECT_EQ(screen.At(kTop + 1, kLeft).attr, 0x0F);
  // The frame columns are left out because they keep 0x0F even beside the title and the bar.
  for (int c = kLeft + 1; c < kRight; ++c) {
    EXPECT_EQ(screen.At(kTop + 1, c).attr, 0x1E) << "title row, column " << c;
    EXPECT_EQ(screen.At(kFirstItemRow, c).attr, 0x70) << "bar, column " << c;
    EXPECT_EQ(screen.At(kFirstItemRow + 1, c).attr, 0x0F) << "item row, column " << c;
  }
  EXPECT_EQ(screen.At(kFirstItemRow, kRight).attr, 0x0F);
  EXPECT_EQ(screen.At(kFirstItemRow + 4, kRight).attr, 0x0F);
  EXPECT_EQ(screen.At(kTop + 2, kLeft).attr, 0x0F);
}

TEST_F(PopListTest, ShadowTwoColumnsLeftOnlyWhenAsked) {
  for (int r = 1; r <= Screen::kRows; ++r) {
    for (int c = 1; c <= Screen::kCols; ++c) {
      // Neighbouring cells hold different letters, so a shadow that moved or replaced a glyph
      // would show.
      screen.Set(r, c, Cell{static_cast<std::uint8_t>('a' + (r + c) % 26), 0x1F});
    }
  }
  const Screen before = screen;
  ListStyle shadowed = kStyle;
  shadowed.shadow = true;
  keys.Answer(key::kEsc);
  PopList(console, screen, speaker, "Pick a lesson", items, 5, shadowed);
  for (int r = 1; r <= Screen::kRows; ++r) {
    for (int c = 1; c <= Screen::kCols; ++c) {
      const bool in_box = r >= kTop && r <= kTop + 8 && c >= kLeft && c <= kRight;
      if (in_box) {
        continue;
      }
      // The box shifted one row down and two columns left: rows 9 to 17, columns 30 to 46. What
      // the box does not cover keeps its glyph and takes attribute 0x08.
      const bool in_shadow = r >= kTop + 1 && r <= kTop + 9 && c >= kLeft - 2 && c <= kRight - 2;
      const Cell want = in_shadow ? Cell{before.At(r, c).glyph, 0x08} : before.At(r, c);
      EXPECT_EQ(screen.At(r, c), want) << "at " << r << "," << c;
    }
  }

  // Without the shadow the row under the box must be as it was; the pattern is put back first
  // because the shadowed run changed it.
  screen = before;
  keys.Answer(key::kEsc);
  PopList(console, screen, speaker, "Pick a lesson", items, 5, kStyle);
  EXPECT_EQ(screen.At(kTop + 9, kLeft), before.At(kTop + 9, kLeft));
}

TEST_F(PopListTest, ScrollsAndMarksWhatLiesBeyond) {
  struct Case {
    const char* name;
    std::string script;
    int first, bar;
    const char* up;
    const char* down;
  } cases[] = {
      {"Down x4", key::kDown + key::kDown + key::kDown + key::kDown, 1, 5, "", "▼"},
      {"Down x5", key::kDown + key::kDown + key::kDown + key::kDown + key::kDown, 2, 6, "▲", "▼"},
      {"End", key::kEnd, 16, 20, "▲", ""},
      {"End Up x5", key::kEnd + key::kUp + key::kUp + key::kUp + key::kUp + key::kUp, 15, 15, "▲", "▼"},
      {"End Home", key::kEnd + key::kHome, 1, 1, "", "▼"},
      {"PgDn PgDn", key::kPgDn + key::kPgDn, 7, 11, "▲", "▼"},
      {"End PgUp", key::kEnd + key::kPgUp, 15, 15, "▲", "▼"},
  };
  for (const Case& c : cases) {
    // Esc ends the run without taking anything, and the box it leaves is the state after the
    // script's last move. For PgDn PgDn the bar goes 1, 6, 11 and the top row becomes 11 - 5 + 1 =
    // 7.
    EXPECT_EQ(Run(c.script + key::kEsc), 0) << c.name;
    EXPECT_EQ(Items(), ItemsFrom(c.first, c.bar, c.up, c.down)) << c.name;
  }
}

// While the list waits, the cursor is on the first letter of the bar's item
// (the script running out ends the wait there); once it ends, back where it
// stood.
TEST_F(PopListTest, CursorStandsOnTheBarsItem) {
  struct Case {
    const char* name;
    std::string script;
    int row;
  } cases[] = {
      {"first", "", kFirstItemRow},
      {"Down x2", key::kDown + key::kDown, kFirstItemRow + 2},
      {"End", key::kEnd, kFirstItemRow + 4},
      {"End Up x5", key::kEnd + key::kUp + key::kUp + key::kUp + key::kUp + key::kUp, kFirstItemRow},
  };
  for (const Case& c : cases) {
    screen.SetCursor(24, 1);
    keys.Answer(c.script);
    EXPECT_THROW(PopList(console, screen, speaker, "Pick a lesson", items, 5, kStyle), InputEnded) << c.name;
    EXPECT_EQ(screen.cursor_row(), c.row) << c.name;
    EXPECT_EQ(screen.cursor_col(), kLeft + 2) << c.name;
  }
  screen.SetCursor(24, 1);
  EXPECT_EQ(Run(key::kDown + key::kEnter), 2);
  EXPECT_EQ(screen.cursor_row(), 24);
  EXPECT_EQ(screen.cursor_col(), 1);
}

// Four PgDn go 1, 6, 11, 16 and stop at 20 rather than 21. Esc gives 0 wherever the bar stands.
TEST_F(PopListTest, EnterTakesTheBarsItem) {
  struct Case {
    const char* name;
    std::string script;
    int taken;
  } cases[] = {
      {"Enter", key::kEnter, 1},
      {"Down Down", key::kDown + key::kDown + key::kEnter, 3},
      {"PgDn x4", key::kPgDn + key::kPgDn + key::kPgDn + key::kPgDn + key::kEnter, 20},
      {"End Up", key::kEnd + key::kUp + key::kEnter, 19},
      {"PgDn PgUp PgUp", key::kPgDn + key::kPgUp + key::kPgUp + key::kEnter, 1},
      {"letters ignored", "xq" + key::kDown + key::kEnter, 2},
      {"Esc first", key::kDown + key::kEsc, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run(c.script), c.taken) << c.name;
  }
}

// In the case of PgDn past the end, End, PgUp and Down leave the bar on 16, so PgDn would reach
// 21, stops at 20 and chirps once.
TEST_F(PopListTest, ChirpsAtBothEndsAndForOtherKeys) {
  const std::vector<int> chirp = {1000, 1500, 500};
  struct Case {
    const char* name;
    std::string script;
    int chirps;
  } cases[] = {
      {"plain moves", key::kDown + key::kPgDn + key::kUp + key::kEnd + key::kHome + key::kEnter, 0},
      {"Up at the top", key::kUp + key::kEnter, 1},
      {"Down at the bottom", key::kEnd + key::kDown + key::kEnter, 1},
      {"PgDn past the end", key::kEnd + key::kPgUp + key::kDown + key::kPgDn + key::kEnter, 1},
      {"another key", key::kDown + "z" + key::kRight + key::kEsc, 2},
  };
  for (const Case& c : cases) {
    // The timeline builds up over runs, so it is emptied to count this case's chirps alone.
    speaker.ClearTimeline();
    Run(c.script);
    std::vector<int> hz;
    std::vector<double> ticks;
    for (const ToneEvent& tone : speaker.timeline()) {
      hz.push_back(tone.hz);
      ticks.push_back(tone.ticks);
    }
    std::vector<int> want_hz;
    std::vector<double> want_ticks;
    for (int i = 0; i < c.chirps; ++i) {
      want_hz.insert(want_hz.end(), chirp.begin(), chirp.end());
      want_ticks.insert(want_ticks.end(), {1, 2, 1});
    }
    EXPECT_EQ(hz, want_hz) << c.name;
    EXPECT_EQ(ticks, want_ticks) << c.name;
    // One note after another, never overlapping.
    const auto& timeline = speaker.timeline();
    for (std::size_t i = 1; i < timeline.size(); ++i) {
      // The small allowance absorbs rounding in the times; a gap between notes passes.
      EXPECT_GE(timeline[i].start_s + 1e-9, timeline[i - 1].end_s()) << c.name << ", tone " << i;
    }
  }
}

}  // namespace
}  // namespace tonelark
