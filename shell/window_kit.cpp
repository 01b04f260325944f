/*
 * Draws framed boxes and their shadows on the screen and keeps the stack of open windows built
 * from them. The free functions clip to the screen and write cells; MakeWindow first saves what
 * they are about to cover, and RemoveWindow writes it back. Text goes to the top window, and the
 * first visible letter there also moves the cursor. WindowGuard ties one window to a scope and
 * knows it by stack level and id, so it notices when the window has gone by another route.
 */
#include "shell/window_kit.h"

#include <algorithm>
#include <cassert>

namespace tonelark {

namespace {

constexpr int kExplodeFrames = 4;
constexpr double kExplodePauseSeconds = 0.010;

bool OnScreen(int row, int col) {
  return row >= 1 && row <= Screen::kRows && col >= 1 && col <= Screen::kCols;
}

// The eight glyphs of a frame style.
struct FrameGlyphs {
  // GlyphsOf fills these by position, so the order here must match its lists.
  std::uint8_t top_left, top, top_right, side_left, side_right, bottom_left, bottom, bottom_right;
};

FrameGlyphs GlyphsOf(int border) {
  switch (border) {
    case kBorderSingle:
      return {218, 196, 191, 179, 179, 192, 196, 217};
    case kBorderDouble:
      return {201, 205, 187, 186, 186, 200, 205, 188};
    case kBorderDoubleSides:
      return {214, 196, 183, 186, 186, 211, 196, 189};
    case kBorderDoubleTopBottom:
      return {213, 205, 184, 179, 179, 212, 205, 190};
    default:
      return {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  }
}

// Rounds down for negatives too, where plain division rounds towards zero: -3 gives -((3 + 1) / 2)
// = -2, not -1. CentredStartCol needs this for a text wider than its box.
int FloorDiv2(int n) { return n >= 0 ? n / 2 : -((-n + 1) / 2); }

}  // namespace

void DrawFrame(Screen& screen, int row, int col, int height, int width, std::uint8_t attr, int border) {
  const FrameGlyphs g = GlyphsOf(border);
  const int bottom_row = row + height - 1;
  const int right_col = col + width - 1;
  // The loops are clipped but the edge tests use the unclipped corners, so a frame that begins at
  // row 0 shows its sides from row 1 and no top edge. In a box one column wide the left glyphs
  // win, in one a single row high the top glyphs.
  for (int r = std::max(row, 1); r <= std::min(bottom_row, Screen::kRows); ++r) {
    for (int c = std::max(col, 1); c <= std::min(right_col, Screen::kCols); ++c) {
      std::uint8_t glyph = ' ';
      const bool left = c == col;
      const bool right = c == right_col;
      if (r == row) {
        glyph = left ? g.top_left : right ? g.top_right : g.top;
      } else if (r == bottom_row) {
        glyph = left ? g.bottom_left : right ? g.bottom_right : g.bottom;
      } else if (left) {
        glyph = g.side_left;
      } else if (right) {
        glyph = g.side_right;
      }
      screen.Set(r, c, Cell{glyph, attr});
    }
  }
}

namespace {

// Calls visit(row, col) for every on-screen shadow cell of a box.
template <typename Visit>
void ForEachShadowCell(int row, int col, int height, int width, int cols_left, Visit visit) {
  if (height < 1 || width < 1) {
    return;
  }
  // For a box at row 5, column 10, height 3, width 4 and cols_left 1, this walks rows 6-8 and
  // columns 9-12. Less the box, that leaves column 9 in rows 6 and 7 and columns 9-12 in row 8.
  for (int r = row + 1; r <= row + height; ++r) {
    for (int c = col - cols_left; c <= col + width - 1 - cols_left; ++c) {
      const bool inside_box = r <= row + height - 1 && c >= col && c <= col + width - 1;
      if (!inside_box && OnScreen(r, c)) {
        visit(r, c);
      }
    }
  }
}

}  // namespace

void CastShadow(Screen& screen, int row, int col, int height, int width, int cols_left) {
  ForEachShadowCell(row, col, height, width, cols_left, [&screen](int r, int c) {
    screen.Set(r, c, Cell{screen.At(r, c).glyph, kShadowAttr});
  });
}

int CentredStartCol(int col, int width, int length) {
  // Twice the exact start is a whole number; an odd one is a half to round.
  const int twice = 2 * col + width - length;
  // With col 1 and width 80, length 5 gives twice = 77, so 38.5, and low = 38 is even and stays.
  // Length 7 gives 75, so 37.5, and low = 37 is odd and goes up to 38.
  const int low = FloorDiv2(twice);
  if (twice % 2 == 0) {
    return low;
  }
  return low % 2 == 0 ? low : low + 1;
}

void PutText(Screen& screen, int row, int col, std::string_view text, std::uint8_t attr) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const int c = col + static_cast<int>(i);
    // Tested for each character, so a text that starts left of the screen still shows its tail:
    // from column -1, the third character lands in column 1.
    if (OnScreen(row, c)) {
      screen.Set(row, c, Cell{static_cast<std::uint8_t>(text[i]), attr});
    }
  }
}

WindowKit::WindowKit(Pc& pc) : pc_(pc) {}

std::uint8_t WindowAttr(Colours colours) {
  // A blinking dark grey is left as it is.
  if (colours.fg == Colour::kDarkGrey && !colours.blink) {
    colours.fg = Colour::kLightGrey;
  }
  return TextAttr(colours);
}

void WindowKit::MakeWindow(const WindowSpec& request) {
  if (depth() >= kMaxWindows) {
    throw FatalError("Too many windows.");
  }
  Screen& screen = pc_.screen;
  const int row = request.row;
  const int col = request.col;
  const int height = request.height;
  const int width = request.width;
  const std::uint8_t attr = WindowAttr(request.colours);
  Window window{row, col, height, width, attr, next_id_++, {}};

  for (int r = std::max(row, 1); r <= std::min(row + height - 1, Screen::kRows); ++r) {
    for (int c = std::max(col, 1); c <= std::min(col + width - 1, Screen::kCols); ++c) {
      window.under.push_back(SavedCell{r, c, screen.At(r, c)});
    }
  }
  if (request.shadow) {
    // Must pass the same box and shift as the CastShadow call below, so that the cells saved are
    // the cells darkened. The walk leaves out the box, so no cell is saved twice and the order of
    // restoring does not matter.
    ForEachShadowCell(row, col, height, width, 1, [&](int r, int c) {
      window.under.push_back(SavedCell{r, c, screen.At(r, c)});
    });
  }
  windows_.push_back(std::move(window));

  if (request.explode) {
    // Smaller frames centred on the window, each inside it, so the finished
    // window covers every one of them.
    for (int frame = 1; frame < kExplodeFrames; ++frame) {
      // Never below 2 unless the window itself is smaller, so a small early frame still has both
      // edges. Height 3 gives 2 in all three frames, while width 80 gives 20, 40 and 60.
      const int h = std::max(std::min(height, 2), height * frame / kExplodeFrames);
      const int w = std::max(std::min(width, 2), width * frame / kExplodeFrames);
      DrawFrame(screen, row + (height - h) / 2, col + (width - w) / 2, h, w, attr, request.border);
      pc_.clock.SleepUntil(pc_.clock.Now() + kExplodePauseSeconds);
    }
  }
  DrawFrame(screen, row, col, height, width, attr, request.border);
  if (request.shadow) {
    CastShadow(screen, row, col, height, width, 1);
  }
}

void WindowKit::RemoveWindow() {
  if (windows_.empty()) {
    throw FatalError("No window to remove.");
  }
  const Window& top = windows_.back();
  Screen& screen = pc_.screen;
  // Whatever was drawn on these cells since the window opened is overwritten.
  for (const SavedCell& saved : top.under) {
    screen.Set(saved.row, saved.col, saved.cell);
  }
  // Moved since by printing or by a window above: it stays where it is.
  if (top.took_cursor && screen.cursor_row() == top.cursor_row && screen.cursor_col() == top.cursor_col) {
    screen.SetCursor(top.cursor_before_row, top.cursor_before_col);
  }
  // Comes last because `top` refers to the element this destroys.
  windows_.pop_back();
}

const WindowKit::Window& WindowKit::Top(const char* fault) const {
  if (windows_.empty()) {
    throw FatalError(fault);
  }
  return windows_.back();
}

void WindowKit::WindowPrint(int rowOffset, std::string_view text) {
  const Window& top = Top("No window open.");
  PutWindowText(top.row + rowOffset, CentredStartCol(top.col, top.width, static_cast<int>(text.size())),
                text);
}

void WindowKit::WindowPrintAt(int rowOffset, int colOffset, std::string_view text) {
  const Window& top = Top("No window open.");
  PutWindowText(top.row + rowOffset, top.col + colOffset, text);
}

// Reads windows_.back() unchecked: callers go through Top first, which throws on an empty stack.
void WindowKit::PutWindowText(int row, int col, std::string_view text) {
  Window& top = windows_.back();
  Screen& screen = pc_.screen;
  PutText(screen, row, col, text, top.attr);
  // A text of blanks alone does not take the cursor; that is left to the first later text with
  // something to read.
  const std::size_t letter = text.find_first_not_of(' ');
  if (top.took_cursor || letter == std::string_view::npos) {
    return;
  }
  top.took_cursor = true;
  top.cursor_before_row = screen.cursor_row();
  top.cursor_before_col = screen.cursor_col();
  // Clamped because the letter may be clipped off the screen. The clamped place is what is stored,
  // so RemoveWindow can tell whether the cursor has moved since.
  top.cursor_row = std::clamp(row, 1, Screen::kRows);
  top.cursor_col = std::clamp(col + static_cast<int>(letter), 1, Screen::kCols);
  screen.SetCursor(top.cursor_row, top.cursor_col);
}

void WindowKit::UnwindTo(int depth) {
  // A negative depth counts as 0, which ends the loop before RemoveWindow could meet an empty
  // stack and throw.
  while (this->depth() > std::max(depth, 0)) {
    RemoveWindow();
  }
}

std::uint64_t WindowKit::IdAt(int level) const {
  // Ids start at 1, so 0 can stand for no window and never equals the id of an open one.
  if (level < 1 || level > depth()) {
    return 0;
  }
  return windows_[static_cast<std::size_t>(level - 1)].id;
}

WindowGuard::WindowGuard(WindowKit& kit, const WindowSpec& request) : kit_(kit) {
  // If this throws, the constructor fails and the destructor does not run. Level and id can be
  // read only afterwards, once the new window is on top.
  kit_.MakeWindow(request);
  level_ = kit_.depth();
  id_ = kit_.IdAt(level_);
}

// UnwindTo removes only windows that are there, so it never throws here.
WindowGuard::~WindowGuard() {  // NOLINT(bugprone-exception-escape)
  if (open()) {
    // Windows left above this one would restore cells it has given back.
    kit_.UnwindTo(level_ - 1);
  }
}

// The level alone would not do: if this window is removed and another opened at the same level,
// the newcomer has a higher id and the guard leaves it alone.
bool WindowGuard::open() const { return kit_.IdAt(level_) == id_; }

void WindowGuard::Remove() {
  if (!open()) {
    return;
  }
  // RemoveWindow takes whichever window is on top, so those opened above this one must be closed
  // first.
  assert(kit_.depth() == level_ && "WindowGuard::Remove: not the top window");
  kit_.RemoveWindow();
}

}  // namespace tonelark
