// Framed windows stacked straight onto the PC's Screen: each one saves the
// cells it covers and gives them back when it is removed, so screens are
// built by opening windows over each other and taken apart in reverse.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/pc.h"
#include "shell/colours.h"

namespace tonelark {

// Frame styles; any other number draws blanks as kBorderBlank does.
enum BorderStyle : int {
  kBorderBlank = 0,
  kBorderSingle = 1,           // ┌─┐│└┘
  kBorderDouble = 2,           // ╔═╗║╚╝
  kBorderDoubleSides = 3,      // ╓─╖║╙╜
  kBorderDoubleTopBottom = 4,  // ╒═╕│╘╛
};

// The attribute byte a window takes for `colours`: TextAttr, but a dark grey
// foreground comes out light grey (no dark grey in windows).
std::uint8_t WindowAttr(Colours colours);

// Where a window stands and how it looks: its top-left frame corner, its
// size frame included (height 3 holds one text row), its colours, frame
// style, a shadow and the growing from its centre. Name what differs from
// the defaults, as in WindowSpec{.row = 12, .col = 20, .width = 40, ...}.
struct WindowSpec {
  int row = 1;
  int col = 1;
  int height = 3;
  int width = Screen::kCols;
  Colours colours;
  int border = kBorderSingle;  // a BorderStyle; any other number is blank
  bool shadow = true;
  bool explode = true;
};

// The bar across the top of a mode's screen: rows 1-3, full width, growing
// from its centre, no shadow.
constexpr WindowSpec TitleBarSpec(Colours colours, int border) {
  return WindowSpec{.colours = colours, .border = border, .shadow = false};
}

// The attribute shadow cells take: dark grey on black, so that what lies
// under a shadow stays faintly readable.
inline constexpr std::uint8_t kShadowAttr = 0x08;

// Draws a frame of `border` style with a blank inside, all in `attr`, with its
// top-left corner at (row, col); cells beyond the screen are skipped.
// Does nothing for a height or width below 1.
void DrawFrame(Screen& screen, int row, int col, int height, int width, std::uint8_t attr, int border);

// Darkens the shadow of the box (row, col, height, width): the box moved one
// row down and `cols_left` columns left, less the box itself. The cells keep
// their glyphs and take kShadowAttr; cells beyond the screen are skipped.
void CastShadow(Screen& screen, int row, int col, int height, int width, int cols_left);

// The column where a text of `length` starts when centred on a box at `col`
// of `width`: col + width/2 - length/2 taken exactly, halves rounded to even.
int CentredStartCol(int col, int width, int length);

// Writes CP437 `text` from (row, col) in `attr`, skipping what falls beyond
// the screen.
void PutText(Screen& screen, int row, int col, std::string_view text, std::uint8_t attr);

// The stack of open windows. One per program; it borrows the Pc, which must
// outlive it. Never moves the console's print position; the terminal's
// cursor goes to the first letter of the first text written in a window,
// where a screen reader or a braille display looks, and back to where it
// stood when that window is removed.
class WindowKit {
 public:
  static constexpr int kMaxWindows = 30;

  explicit WindowKit(Pc& pc);
  WindowKit(const WindowKit&) = delete;
  WindowKit& operator=(const WindowKit&) = delete;

  // Saves the cells of the window and its shadow, then draws the window. A
  // shadow darkens the column just left of it and the row just below it,
  // moved one column left. Exploding grows it from its centre in 4 frames
  // with 10 ms of the Pc's clock between them (blocks for 30 ms). Throws
  // FatalError("Too many windows.") with kMaxWindows open, before touching
  // the screen.
  void MakeWindow(const WindowSpec& request);

  // Restores the cells under the top window and its shadow and forgets it.
  // Throws FatalError("No window to remove.") with none open.
  void RemoveWindow();

  // Writes CP437 text in the top window's attribute on the window's row +
  // rowOffset: centred on the window (see CentredStartCol), or from its
  // column + colOffset. Clipped at the screen edges. The first text written
  // in a window takes the cursor (see above). Throws
  // FatalError("No window open.") with none open.
  void WindowPrint(int rowOffset, std::string_view text);
  void WindowPrintAt(int rowOffset, int colOffset, std::string_view text);

  int depth() const { return static_cast<int>(windows_.size()); }

  // Removes windows, most recent first, until `depth` remain; nothing when
  // no more than that are open.
  void UnwindTo(int depth);

 private:
  friend class WindowGuard;

  struct SavedCell {
    int row;
    int col;
    Cell cell;
  };
  struct Window {
    int row;
    int col;
    int height;
    int width;
    std::uint8_t attr;
    std::uint64_t id;
    std::vector<SavedCell> under;
    // Where the cursor stood before the window's first text took it, and
    // where that text put it.
    bool took_cursor = false;
    int cursor_before_row = 0;
    int cursor_before_col = 0;
    int cursor_row = 0;
    int cursor_col = 0;
  };

  const Window& Top(const char* fault) const;
  void PutWindowText(int row, int col, std::string_view text);
  // The id of the window at stack level `level` (1 = bottom), 0 when there is
  // none that deep.
  std::uint64_t IdAt(int level) const;

  Pc& pc_;
  std::vector<Window> windows_;
  std::uint64_t next_id_ = 1;
};

// A window that lives as long as a scope: opened by the constructor (same
// arguments and errors as MakeWindow), removed by Remove() or else by the
// destructor, so an error unwinding a mode takes the mode's windows with it.
// The kit must outlive the guard.
class WindowGuard {
 public:
  WindowGuard(WindowKit& kit, const WindowSpec& request);
  ~WindowGuard();  // NOLINT(bugprone-exception-escape): see the definition
  WindowGuard(const WindowGuard&) = delete;
  WindowGuard& operator=(const WindowGuard&) = delete;

  // True while this guard's window is on the kit's stack.
  bool open() const;

  // Removes the window if it is still open. REQUIRES (asserted): it is then
  // the top window.
  void Remove();

 private:
  WindowKit& kit_;
  int level_ = 0;
  std::uint64_t id_ = 0;
};

}  // namespace tonelark
