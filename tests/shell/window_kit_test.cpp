/*
 * Checks a stack of text windows on a simulated screen: making one saves what lies beneath,
 * printing goes to the top one, and removing it puts the saved cells back. Several tests fill the
 * screen with a pattern, copy it, open windows and compare whole screens, so a single stray cell
 * fails. Drawing is checked for colours, borders, shadows, clipping and the growing animation,
 * which is timed on a clock the test supplies. The cursor follows a window's first text and is
 * restored with the window. WindowGuard ties a window to a scope and must leave unrelated windows
 * alone.
 */
#include "shell/window_kit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/sim_pc_test.h"

namespace tonelark {
namespace {

std::string GlyphText(std::uint8_t glyph) {
  std::string out;
  AppendUtf8(out, Cp437ToUnicode(glyph));
  return out;
}

// The cells of a row from column `from` to `to`, as UTF-8 text.
std::string Span(const Screen& screen, int row, int from, int to) {
  std::string out;
  for (int c = from; c <= to; ++c) {
    AppendUtf8(out, Cp437ToUnicode(screen.At(row, c).glyph));
  }
  return out;
}

// Lists every cell where two screens differ, for a readable failure.
std::string Differences(const Screen& want, const Screen& got) {
  std::string out;
  int shown = 0;
  for (int r = 1; r <= Screen::kRows; ++r) {
    for (int c = 1; c <= Screen::kCols; ++c) {
      const Cell& a = want.At(r, c);
      const Cell& b = got.At(r, c);
      // Counts only cells that differ, because && skips the increment otherwise, and prints the
      // first 12 of them.
      if (!(a == b) && shown++ < 12) {
        out += "(" + std::to_string(r) + "," + std::to_string(c) + ") want '" + GlyphText(a.glyph) + "'/" +
               std::to_string(a.attr) + " got '" + GlyphText(b.glyph) + "'/" + std::to_string(b.attr) + "\n";
      }
    }
  }
  return out;
}

// A window written as an attribute byte and 0/1 flags, as the tables below
// give them.
WindowSpec WindowAt(int row, int col, int height, int width, int attr, int border, int shadow, int explode) {
  // The low four bits are the foreground, the next three the background and the top bit blinks:
  // 0x9A is foreground 10 on background 1, blinking.
  const Colours colours{static_cast<Colour>(attr & 15), static_cast<Colour>((attr >> 4) & 7),
                        (attr & 0x80) != 0};
  return WindowSpec{row, col, height, width, colours, border, shadow == 1, explode == 1};
}

class WindowKitTest : public SimPcTest {
 protected:
  WindowKit kit{pc};

  // A busy screen, so that saved and shadowed cells have something to keep.
  void FillPattern() {
    for (int r = 1; r <= Screen::kRows; ++r) {
      for (int c = 1; c <= Screen::kCols; ++c) {
        // Glyphs are letters only, so a drawn blank or frame line differs from the cell it covers,
        // and neighbours in a row differ, so cells put back one place off would show.
        screen.Set(r, c,
                   Cell{static_cast<std::uint8_t>('A' + (r * 7 + c) % 26),
                        static_cast<std::uint8_t>(1 + (r * 3 + c) % 120)});
      }
    }
  }
};

// Two cases are more than bit packing. Dark grey on blue becomes light grey, 0x17, while on black
// it stays 8. A background has three bits, so light blue, 9, is drawn as 9 & 7 = 1 and white on it
// gives 0x1F.
TEST(WindowKitColorTest, WindowAttr) {
  using C = Colour;
  struct Case {
    Colours colours;
    int want_attr;
  } cases[] = {
      {{C::kWhite, C::kBlack}, 0x0F},           {{C::kLightGrey, C::kBlue}, 0x17},
      {{C::kDarkGrey, C::kBlue}, 0x17},         {{C::kLightBlue, C::kRed}, 0x49},
      {{C::kBlack, C::kBlack, true}, 0x80},     {{C::kYellow, C::kBlue, true}, 0x9E},
      {{C::kWhite, C::kLightGrey, true}, 0xFF}, {{C::kDarkGrey, C::kBlack, true}, 0x88},
      {{C::kWhite, C::kLightBlue}, 0x1F},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WindowAttr(c.colours), c.want_attr)
        << "fg " << static_cast<int>(c.colours.fg) << " bg " << static_cast<int>(c.colours.bg)
        << (c.colours.blink ? " blinking" : "");
  }
}

// Border numbers 0 and 7 give blanks in place of a frame, yet the window is still filled and
// coloured. The window covers rows 5 to 10 and columns 10 to 29, and seven cells sample its frame
// in the order of the glyph string.
TEST_F(WindowKitTest, EveryBorderStyle) {
  struct Case {
    int border;
    const char* glyphs;  // top left, top, top right, side, bottom left, bottom, bottom right
  } cases[] = {
      {0, "       "}, {1, "┌─┐│└─┘"}, {2, "╔═╗║╚═╝"}, {3, "╓─╖║╙─╜"}, {4, "╒═╕│╘═╛"}, {7, "       "},
  };
  for (const Case& c : cases) {
    Screen before = screen;
    kit.MakeWindow(WindowAt(5, 10, 6, 20, 0x1F, c.border, 0, 0));
    std::string got;
    got += GlyphText(screen.At(5, 10).glyph) + GlyphText(screen.At(5, 15).glyph) +
           GlyphText(screen.At(5, 29).glyph) + GlyphText(screen.At(7, 10).glyph) +
           GlyphText(screen.At(10, 10).glyph) + GlyphText(screen.At(10, 15).glyph) +
           GlyphText(screen.At(10, 29).glyph);
    EXPECT_EQ(got, c.glyphs) << "border " << c.border;
    EXPECT_EQ(GlyphText(screen.At(7, 29).glyph), GlyphText(screen.At(7, 10).glyph)) << "border " << c.border;
    for (int r = 5; r <= 10; ++r) {
      for (int col = 10; col <= 29; ++col) {
        EXPECT_EQ(screen.At(r, col).attr, 0x1F) << "border " << c.border << " at " << r << "," << col;
        if (r > 5 && r < 10 && col > 10 && col < 29) {
          EXPECT_EQ(screen.At(r, col).glyph, ' ') << "inside at " << r << "," << col;
        }
      }
    }
    EXPECT_EQ(screen.At(4, 10), before.At(4, 10));
    EXPECT_EQ(screen.At(11, 30), before.At(11, 30));
    kit.RemoveWindow();
  }
}

TEST_F(WindowKitTest, ShadowFallsOneColumnLeftAndOneRowBelow) {
  FillPattern();
  const Screen before = screen;
  kit.MakeWindow(WindowAt(5, 10, 6, 20, 0x1F, 1, 1, 0));

  Screen want = before;
  for (int r = 5; r <= 10; ++r) {
    for (int c = 10; c <= 29; ++c) {
      want.Set(r, c, screen.At(r, c));  // the window itself, checked elsewhere
    }
  }
  // The visible shadow is an L: column 9 for rows 6 to 11 and row 11 for columns 9 to 28. It keeps
  // the glyphs and sets the attribute to 0x08. The rest of it lies under the window.
  for (int r = 6; r <= 11; ++r) {
    want.Set(r, 9, Cell{before.At(r, 9).glyph, 0x08});
  }
  for (int c = 9; c <= 28; ++c) {
    want.Set(11, c, Cell{before.At(11, c).glyph, 0x08});
  }
  EXPECT_TRUE(screen == want) << Differences(want, screen);
  EXPECT_EQ(screen.At(5, 10).glyph, 218);

  kit.RemoveWindow();
  EXPECT_TRUE(screen == before) << Differences(before, screen);
}

// The first window spans rows 23 to 27 and columns 76 to 85, of which rows up to 25 and columns up
// to 80 exist. The second spans rows -1 to 3, so its top edge is lost and row 1 shows a side.
TEST_F(WindowKitTest, ClippedAtTheEdgesWithoutMoving) {
  FillPattern();
  const Screen before = screen;
  // Off the bottom right: the frame keeps its place, its far corners fall off.
  kit.MakeWindow(WindowAt(23, 76, 5, 10, 0x2E, 2, 1, 1));
  EXPECT_EQ(GlyphText(screen.At(23, 76).glyph), "╔");
  EXPECT_EQ(GlyphText(screen.At(23, 80).glyph), "═");
  EXPECT_EQ(GlyphText(screen.At(25, 76).glyph), "║");
  EXPECT_EQ(screen.At(25, 80).glyph, ' ');
  EXPECT_EQ(screen.At(25, 75).attr, 0x08);
  EXPECT_EQ(screen.At(23, 75), before.At(23, 75));
  // This lands on row 23 + 1 and column 76 + 3 = 79, so two letters fit before the screen ends and
  // the rest are dropped.
  kit.WindowPrintAt(1, 3, "abcdef");
  EXPECT_EQ(Span(screen, 24, 78, 80), " ab");
  EXPECT_EQ(screen.At(24, 1), before.At(24, 1)) << "wrapped";
  // Off the top left: the shadow column would be column 0.
  kit.MakeWindow(WindowAt(-1, 1, 5, 10, 0x4F, 1, 1, 1));
  EXPECT_EQ(GlyphText(screen.At(1, 1).glyph), "│");
  EXPECT_EQ(GlyphText(screen.At(3, 1).glyph), "└");
  EXPECT_EQ(GlyphText(screen.At(3, 10).glyph), "┘");
  EXPECT_EQ(screen.At(4, 9).attr, 0x08);
  EXPECT_EQ(screen.At(4, 10), before.At(4, 10));
  kit.WindowPrintAt(-5, 1, "abc");  // wholly above the screen
  kit.UnwindTo(0);
  EXPECT_TRUE(screen == before) << Differences(before, screen);
}

// A clock that keeps a copy of the screen at every pause.
class FrameClock : public Clock {
 public:
  // Holds a reference, so the screen must outlive the clock, and each copy shows the screen as it
  // is at that pause.
  explicit FrameClock(const Screen& screen) : screen_(screen) {}
  double Now() const override { return now_; }
  double SecondsSinceMidnight() const override { return now_; }
  void SleepUntil(double deadline) override {
    // Copied before time moves on, so frames[i] is what is visible during pauses[i].
    frames.push_back(screen_);
    pauses.push_back(deadline - now_);
    now_ = std::max(now_, deadline);
  }
  std::vector<Screen> frames;
  std::vector<double> pauses;

 private:
  const Screen& screen_;
  double now_ = 0;
};

TEST_F(WindowKitTest, ExplodeGrowsFromTheCentreToTheSameWindow) {
  FillPattern();
  const Screen before = screen;
  kit.MakeWindow(WindowAt(4, 20, 11, 30, 0x3F, 2, 1, 0));
  const Screen at_once = screen;
  EXPECT_EQ(clock.Now(), 0.0);
  kit.RemoveWindow();

  FrameClock frame_clock(screen);
  // The second Pc shares the screen but has its own clock, so the pauses of the animation can be
  // recorded frame by frame.
  Pc frame_pc{screen, keys, speaker, frame_clock, no_disk};
  WindowKit exploding(frame_pc);
  exploding.MakeWindow(WindowAt(4, 20, 11, 30, 0x3F, 2, 1, 1));
  EXPECT_TRUE(screen == at_once) << Differences(at_once, screen);
  ASSERT_EQ(frame_clock.frames.size(), 3u);
  EXPECT_NEAR(frame_clock.Now(), 0.030, 1e-12);

  int previous_changed = 0;
  for (std::size_t i = 0; i < frame_clock.frames.size(); ++i) {
    EXPECT_NEAR(frame_clock.pauses[i], 0.010, 1e-12) << "pause " << i;
    const Screen& frame = frame_clock.frames[i];
    int changed = 0;
    int top = 99, bottom = 0, left = 99, right = 0;
    for (int r = 1; r <= Screen::kRows; ++r) {
      for (int c = 1; c <= Screen::kCols; ++c) {
        if (!(frame.At(r, c) == before.At(r, c))) {
          ++changed;
          top = std::min(top, r);
          bottom = std::max(bottom, r);
          left = std::min(left, c);
          right = std::max(right, c);
        }
      }
    }
    EXPECT_GT(changed, previous_changed) << "frame " << i << " does not grow";
    previous_changed = changed;
    // Inside the window, centred on it, and framed in its style.
    EXPECT_GE(top, 4);
    EXPECT_LE(bottom, 14);
    EXPECT_GE(left, 20);
    EXPECT_LE(right, 49);
    // The margins on opposite sides may differ by one, since an odd difference in size cannot be
    // split evenly.
    EXPECT_LE(std::abs((top - 4) - (14 - bottom)), 1) << "frame " << i;
    EXPECT_LE(std::abs((left - 20) - (49 - right)), 1) << "frame " << i;
    // The outermost changed cells are frame corners, so a growing frame has no shadow yet: a
    // shadow would push the bounds one column left and one row down.
    EXPECT_EQ(GlyphText(frame.At(top, left).glyph), "╔") << "frame " << i;
    EXPECT_EQ(GlyphText(frame.At(bottom, right).glyph), "╝") << "frame " << i;
  }
  exploding.RemoveWindow();
  EXPECT_TRUE(screen == before) << Differences(before, screen);
}

TEST_F(WindowKitTest, OverlappingStackComesOffCellForCell) {
  FillPattern();
  screen.SetCursor(3, 7);
  struct Window {
    int row, col, height, width, attr, border, shadow, explode;
  } windows[] = {
      {1, 1, 3, 80, 0x1F, 3, 0, 1},   {5, 10, 10, 40, 0x4E, 1, 1, 1}, {8, 30, 8, 30, 0x70, 2, 1, 1},
      {12, 2, 14, 20, 0x9A, 4, 1, 0}, {3, 60, 22, 21, 0x2F, 0, 1, 1}, {10, 35, 3, 12, 0x07, 1, 1, 1},
  };
  std::vector<Screen> under;
  for (const Window& s : windows) {
    // under[i] is the screen before window i was made. After a removal the depth equals the index
    // of the window just removed, which picks the matching copy.
    under.push_back(screen);
    kit.MakeWindow(WindowAt(s.row, s.col, s.height, s.width, s.attr, s.border, s.shadow, s.explode));
    kit.WindowPrint(1, "text on it");
  }
  EXPECT_EQ(kit.depth(), 6);
  // On the first letter of the top window's text, centred on row 11.
  EXPECT_EQ(screen.cursor_row(), 11);
  EXPECT_EQ(screen.cursor_col(), CentredStartCol(35, 12, 10));
  while (kit.depth() > 0) {
    kit.RemoveWindow();
    const Screen& want = under[static_cast<std::size_t>(kit.depth())];
    EXPECT_TRUE(screen == want) << "after removing window " << kit.depth() + 1 << "\n"
                                << Differences(want, screen);
  }
  EXPECT_EQ(screen.cursor_row(), 3);
  EXPECT_EQ(screen.cursor_col(), 7);
}

// The cursor goes to the first letter of a window's first text, not to a
// later text nor to leading blanks, and back when the window goes, unless
// it was moved meanwhile.
TEST_F(WindowKitTest, FirstTextTakesTheCursorUntilTheWindowGoes) {
  screen.SetCursor(20, 5);
  kit.MakeWindow(WindowAt(5, 10, 6, 30, 0x1F, 1, 0, 0));
  kit.WindowPrint(1, "   ");
  EXPECT_EQ(screen.cursor_row(), 20);
  kit.WindowPrintAt(2, 3, "  Message");
  kit.WindowPrintAt(3, 1, "later");
  // The row is 5 + 2 = 7; the column is 10 + 3 = 13, and two leading blanks make it 15.
  EXPECT_EQ(screen.cursor_row(), 7);
  EXPECT_EQ(screen.cursor_col(), 15);
  kit.RemoveWindow();
  EXPECT_EQ(screen.cursor_row(), 20);
  EXPECT_EQ(screen.cursor_col(), 5);

  kit.MakeWindow(WindowAt(5, 10, 6, 30, 0x1F, 1, 0, 0));
  kit.WindowPrint(1, "title");
  screen.SetCursor(22, 9);  // printing went on below the window
  kit.RemoveWindow();
  EXPECT_EQ(screen.cursor_row(), 22);
  EXPECT_EQ(screen.cursor_col(), 9);
}

// A depth above the current one changes nothing, and a negative one counts as 0.
TEST_F(WindowKitTest, UnwindToLeavesTheGivenDepth) {
  FillPattern();
  kit.MakeWindow(WindowAt(2, 2, 5, 20, 0x1F, 1, 1, 0));
  const Screen one_open = screen;
  for (int i = 0; i < 3; ++i) {
    kit.MakeWindow(WindowAt(4 + i, 6 + 3 * i, 6, 20, 0x2F + i, 2, 1, 0));
  }
  kit.UnwindTo(9);
  EXPECT_EQ(kit.depth(), 4);
  kit.UnwindTo(1);
  EXPECT_EQ(kit.depth(), 1);
  EXPECT_TRUE(screen == one_open) << Differences(one_open, screen);
  kit.UnwindTo(-3);
  EXPECT_EQ(kit.depth(), 0);
}

// Wants a FatalError with exactly this text; an exception of another type is not caught here and
// fails the calling test.
void ExpectFatal(const std::function<void()>& action, const std::string& message) {
  try {
    action();
    ADD_FAILURE() << "no FatalError; wanted \"" << message << "\"";
  } catch (const FatalError& error) {
    EXPECT_EQ(std::string(error.what()), message);
  }
}

// The window refused here asks to explode, so an unchanged screen and a clock still at 0 show that
// the limit is checked before any drawing or pause.
TEST_F(WindowKitTest, ThirtyWindowsAtMost) {
  for (int i = 0; i < WindowKit::kMaxWindows; ++i) {
    kit.MakeWindow(WindowAt(1 + i % 20, 1 + i, 4, 10, 0x1F, 1, 1, 0));
  }
  const Screen full = screen;
  ExpectFatal([&] { kit.MakeWindow(WindowAt(2, 2, 4, 10, 0x4F, 2, 1, 1)); }, "Too many windows.");
  EXPECT_EQ(kit.depth(), 30);
  EXPECT_TRUE(screen == full) << Differences(full, screen);
  EXPECT_EQ(clock.Now(), 0.0);
}

TEST_F(WindowKitTest, NothingOpen) {
  ExpectFatal([&] { kit.RemoveWindow(); }, "No window to remove.");
  ExpectFatal([&] { kit.WindowPrint(1, "x"); }, "No window open.");
  ExpectFatal([&] { kit.WindowPrintAt(1, 1, "x"); }, "No window open.");
  kit.MakeWindow(WindowAt(2, 2, 3, 10, 0x1F, 1, 0, 0));
  kit.RemoveWindow();
  ExpectFatal([&] { kit.RemoveWindow(); }, "No window to remove.");
}

// Rounding applies to the whole sum, col + (width - length) / 2: 1 + 2.5 = 3.5 goes to 4, whereas
// rounding 2.5 first would give 3.
TEST(WindowKitCentringTest, HalvesRoundToEven) {
  struct Case {
    int col, width, length, start;
  } cases[] = {
      {1, 80, 75, 4},                     // 3.5 up to 4
      {2, 80, 75, 4},                     // 4.5 down to 4
      {30, 20, 18, 31},                   // exact
      {30, 21, 18, 32},                   // 31.5 up
      {30, 21, 16, 32},                   // 32.5 down
      {30, 21, 17, 32},                   // exact
      {1, 80, 0, 41},   {1, 10, 30, -9},  // wider than the window: starts left of it
      {1, 9, 30, -10},                    // -10.5 to -10
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CentredStartCol(c.col, c.width, c.length), c.start)
        << "col " << c.col << " width " << c.width << " length " << c.length;
  }
}

TEST_F(WindowKitTest, WindowPrintCentresInTheTopWindowsColours) {
  kit.MakeWindow(WindowAt(1, 1, 5, 80, 0x1E, 3, 0, 0));
  const std::string line(75, 'x');
  kit.WindowPrint(1, line);
  EXPECT_EQ(Row(2), "║  " + line + " ║");
  EXPECT_EQ(screen.At(2, 4).attr, 0x1E);

  kit.MakeWindow(WindowAt(10, 30, 5, 20, 0x4F, 1, 0, 0));
  kit.WindowPrint(2, "eighteen  letters.");
  EXPECT_EQ(Span(screen, 12, 30, 49), "│eighteen  letters.│");
  EXPECT_EQ(screen.At(12, 31).attr, 0x4F);
  kit.WindowPrintAt(3, 2, "at two");
  EXPECT_EQ(Span(screen, 13, 30, 38), "│ at two ");
  // Beyond the edge of the screen: clipped, never wrapped.
  kit.WindowPrintAt(1, 48, "0123456");
  // Column 30 + 48 = 78 lies past the window's own frame at 49, so text is cut at the edge of the
  // screen, not of the window.
  EXPECT_EQ(Span(screen, 11, 77, 80), " 012");
  EXPECT_EQ(screen.At(12, 1), Cell{});
}

// Unwinding destroys `inner` before `outer`, and the unguarded window above them has to come off
// too. In the later blocks the guard's window is already gone when the scope ends, and the window
// opened since, at the same depth, must survive. Comparing depths alone could not tell the two
// apart.
TEST_F(WindowKitTest, GuardRemovesItsWindowOnEveryWayOut) {
  FillPattern();
  const Screen before = screen;
  try {
    WindowGuard outer(kit, WindowAt(3, 3, 10, 40, 0x1F, 1, 1, 1));
    WindowGuard inner(kit, WindowAt(5, 5, 5, 20, 0x2F, 2, 1, 1));
    kit.MakeWindow(WindowAt(6, 6, 3, 10, 0x3F, 1, 1, 0));  // unguarded, above both
    throw std::runtime_error("mode failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(kit.depth(), 0);
  EXPECT_TRUE(screen == before) << Differences(before, screen);

  {
    WindowGuard guard(kit, WindowAt(3, 3, 10, 40, 0x1F, 1, 1, 0));
    EXPECT_TRUE(guard.open());
    guard.Remove();
    EXPECT_FALSE(guard.open());
    guard.Remove();  // a second time does nothing
    kit.MakeWindow(WindowAt(4, 4, 4, 10, 0x4F, 1, 0, 0));
  }
  EXPECT_EQ(kit.depth(), 1) << "the guard removed a window that was not its own";
  kit.UnwindTo(0);

  {
    WindowGuard guard(kit, WindowAt(3, 3, 10, 40, 0x1F, 1, 1, 0));
    kit.UnwindTo(0);                                       // the menu loop recovering from an error
    kit.MakeWindow(WindowAt(2, 2, 4, 10, 0x4F, 1, 0, 0));  // a new window at the same level
    EXPECT_FALSE(guard.open());
  }
  EXPECT_EQ(kit.depth(), 1);
  kit.UnwindTo(0);
  EXPECT_TRUE(screen == before) << Differences(before, screen);
}

// Remove insists on being on top, unlike the end of the scope, which takes windows above along. A
// debug build checks for the death in a child process; with NDEBUG the call simply runs.
TEST_F(WindowKitTest, GuardRemoveAssertsItIsOnTop) {
  WindowGuard guard(kit, WindowAt(3, 3, 10, 40, 0x1F, 1, 1, 0));
  kit.MakeWindow(WindowAt(4, 4, 4, 10, 0x4F, 1, 0, 0));
  EXPECT_DEBUG_DEATH(guard.Remove(), "not the top window");
}

}  // namespace
}  // namespace tonelark
