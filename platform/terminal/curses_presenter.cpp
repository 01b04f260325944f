/*
 * Turns Screen cells into terminal characters and keeps a record of what was last drawn. The
 * constructor fills tables with a style for each attribute and a character for each glyph, so
 * drawing a cell is mostly lookups. Present compares the screen's version and the terminal's size
 * with that record, then does nothing, redraws the changed cells, or repaints everything. Colour
 * pairs are allocated as cells first need them and are kept from then on.
 */
#include "platform/terminal/curses_presenter.h"

#include <curses.h>

#include <climits>
#include <cwchar>
#include <string>
#include <vector>

#include "platform/terminal/screen_layout.h"

namespace tonelark {

namespace {

// What a glyph becomes where the terminal cannot show its Unicode character
// in one column (a locale without UTF-8): the nearest ASCII shape.
wchar_t AsciiStandIn(std::uint8_t glyph) {
  // 0xBA, 0xC4 and 0xCD must be caught here, because they lie inside the later range that becomes
  // '+'.
  switch (glyph) {
    case 0x00:
    case 0xFF:
      return L' ';
    case 0x07:
    case 0xF9:
    case 0xFA:
      return L'.';
    case 0x10:
    case 0x1A:
      return L'>';
    case 0x11:
    case 0x1B:
      return L'<';
    case 0x18:
    case 0x1E:
      return L'^';
    case 0x19:
    case 0x1F:
      return L'v';
    case 0xB3:
    case 0xBA:
      return L'|';
    case 0xC4:
    case 0xCD:
      return L'-';
    case 0xFE:
      return L'#';
    default:
      break;
  }
  if (glyph >= 0x20 && glyph < 0x7F) {
    return static_cast<wchar_t>(glyph);
  }
  if ((glyph >= 0xB0 && glyph <= 0xB2) || (glyph >= 0xDB && glyph <= 0xDF)) {
    return L'#';
  }
  if (glyph >= 0xB4 && glyph <= 0xDA) {
    return L'+';
  }
  return L'?';
}

}  // namespace

CursesPresenter::CursesPresenter(const Screen& screen) : screen_(screen) {
  if (has_colors() && start_color() == OK) {
    // Pair 0 stays the terminal's own colours, for everything outside the picture.
    use_default_colors();
    // COLORS has a value only after start_color. If colours cannot start, depth_ stays monochrome,
    // and the style table below is built from whichever depth results.
    depth_ = DepthForColourCount(COLORS);
  }
  for (int attr = 0; attr < 256; ++attr) {
    styles_[attr] = StyleForAttribute(static_cast<std::uint8_t>(attr), depth_);
  }
  for (int glyph = 0; glyph < 256; ++glyph) {
    const auto ch = static_cast<wchar_t>(Cp437ToUnicode(static_cast<std::uint8_t>(glyph)));
    // wcwidth gives -1 for a character the locale cannot print and 2 for a wide one; either would
    // upset the grid of one column per cell.
    glyphs_[glyph] = wcwidth(ch) == 1 ? ch : AsciiStandIn(static_cast<std::uint8_t>(glyph));
  }
}

void CursesPresenter::Invalidate() { invalid_ = true; }

bool CursesPresenter::PictureFits() const {
  int rows = 0;
  int cols = 0;
  // Reads the size afresh instead of using shown_rows_ and shown_cols_, so the answer can change
  // before the next Present.
  getmaxyx(stdscr, rows, cols);
  return LayoutPicture(rows, cols).fits;
}

void CursesPresenter::Present() {
  int rows = 0;
  int cols = 0;
  getmaxyx(stdscr, rows, cols);
  const bool resized = rows != shown_rows_ || cols != shown_cols_;
  if (!invalid_ && !resized && screen_.version() == shown_version_) {
    return;
  }
  const PictureLayout layout = LayoutPicture(rows, cols);
  const bool redraw_all = invalid_ || resized;
  // A new size can move the centred picture, so its old cells have to be erased even when the
  // terminal's contents are known.
  if (redraw_all) {
    werase(stdscr);
  }
  if (invalid_) {
    // The terminal may have rearranged what it showed: repaint from scratch.
    clearok(stdscr, TRUE);
  }
  if (!layout.fits) {
    ShowCursor(false);
    // The notice depends only on the size, so screen changes do not redraw it. shown_ goes stale
    // meanwhile, which does no harm: the picture can fit again only after a resize, and that
    // redraws every cell.
    if (redraw_all) {
      DrawNotice(rows, cols);
    }
  } else {
    if (!screen_.cursor_visible()) {
      ShowCursor(false);
    }
    for (int row = 1; row <= Screen::kRows; ++row) {
      for (int col = 1; col <= Screen::kCols; ++col) {
        const Cell& cell = screen_.At(row, col);
        // Screen counts rows and columns from 1, shown_ and the terminal from 0: with layout.top
        // at 2, screen row 1 lands on terminal row 2.
        Cell& shown = shown_[row - 1][col - 1];
        if (redraw_all || !(cell == shown)) {
          DrawCell(layout.top + row - 1, layout.left + col - 1, cell);
          shown = cell;
        }
      }
    }
    // Must follow the cell loop, since each cell drawn moves the library's cursor.
    wmove(stdscr, layout.top + screen_.cursor_row() - 1, layout.left + screen_.cursor_col() - 1);
  }
  wnoutrefresh(stdscr);
  doupdate();
  if (layout.fits && screen_.cursor_visible()) {
    // After the refresh, so the cursor never flashes where it was.
    ShowCursor(true);
  }
  invalid_ = false;
  shown_rows_ = rows;
  shown_cols_ = cols;
  shown_version_ = screen_.version();
}

void CursesPresenter::DrawNotice(int rows, int cols) {
  const std::vector<std::string> lines = WrapWords(TooSmallNotice(cols, rows), cols);
  const int count = static_cast<int>(lines.size());
  // Three lines on ten rows start at row 3. When the lines do not all fit, they start at row 0 and
  // the loop drops the rest.
  const int top = count < rows ? (rows - count) / 2 : 0;
  for (int i = 0; i < count && top + i < rows; ++i) {
    const int width = static_cast<int>(lines[i].size());
    mvwaddstr(stdscr, top + i, (cols - width) / 2, lines[i].c_str());
  }
  wmove(stdscr, 0, 0);
}

void CursesPresenter::DrawCell(int y, int x, Cell cell) {
  const CellStyle& style = styles_[cell.attr];
  attr_t attrs = A_NORMAL;
  if (style.bold) {
    attrs |= A_BOLD;
  }
  if (style.blink) {
    attrs |= A_BLINK;
  }
  if (style.reverse) {
    attrs |= A_REVERSE;
  }
  // Pair 0 leaves the colours to the terminal, so in monochrome only bold, blink and reverse tell
  // attributes apart.
  const short pair = depth_ == ColourDepth::kMonochrome ? short{0} : PairFor(style.fg, style.bg);
  const wchar_t text[2] = {glyphs_[cell.glyph], L'\0'};
  cchar_t drawn;
  setcchar(&drawn, text, attrs, pair, nullptr);
  // The bottom-right cell of the terminal reports ERR, yet is drawn.
  mvwadd_wch(stdscr, y, x, &drawn);
}

short CursesPresenter::PairFor(int fg, int bg) {
  // Unique as long as bg stays below 256: fg 7 on bg 1 gives 1793.
  const int key = fg * 256 + bg;
  const auto found = pairs_.find(key);
  if (found != pairs_.end()) {
    return found->second;
  }
  short pair = 0;
  // Out of pairs (8-colour terminals have 64): the terminal's own colours.
  if (next_pair_ < COLOR_PAIRS && next_pair_ < SHRT_MAX &&
      init_pair(next_pair_, static_cast<short>(fg), static_cast<short>(bg)) == OK) {
    pair = next_pair_++;
  }
  // A failure is stored too, as pair 0, so that combination is not tried again for every cell.
  pairs_.emplace(key, pair);
  return pair;
}

void CursesPresenter::ShowCursor(bool visible) {
  const int wanted = visible ? 1 : 0;
  // cursor_visibility_ starts at -1, which matches neither value, so the first call always reaches
  // curs_set.
  if (cursor_visibility_ != wanted) {
    curs_set(wanted);
    cursor_visibility_ = wanted;
  }
}

}  // namespace tonelark
