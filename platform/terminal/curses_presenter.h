// Copies the Screen onto the current terminal-library screen: the picture
// centred with the PC colours, or a notice while the terminal is too small,
// and the cursor. The library sends only what differs from what the
// terminal already shows.
#pragma once

#include <cstdint>
#include <map>

#include "platform/screen.h"
#include "platform/terminal/pc_colours.h"

namespace tonelark {

class CursesPresenter {
 public:
  // REQUIRES: the terminal library is started on the terminal to draw on.
  // Starts its colours. `screen` must outlive the presenter.
  explicit CursesPresenter(const Screen& screen);
  CursesPresenter(const CursesPresenter&) = delete;
  CursesPresenter& operator=(const CursesPresenter&) = delete;

  // Draws when the Screen or the terminal's size changed since last time,
  // or after Invalidate(); one refresh. Does not block on input.
  void Present();

  // True when the terminal is large enough for the picture, false while it
  // shows the notice to enlarge it.
  bool PictureFits() const;

  // The terminal's contents are unknown (it was resized): the next Present
  // clears it and draws everything.
  void Invalidate();

 private:
  void DrawNotice(int rows, int cols);
  void DrawCell(int y, int x, Cell cell);
  short PairFor(int fg, int bg);
  void ShowCursor(bool visible);

  const Screen& screen_;
  ColourDepth depth_ = ColourDepth::kMonochrome;
  CellStyle styles_[256];
  wchar_t glyphs_[256];
  std::map<int, short> pairs_;  // fg * 256 + bg to colour pair
  short next_pair_ = 1;

  bool invalid_ = true;
  std::uint64_t shown_version_ = 0;
  int shown_rows_ = -1;
  int shown_cols_ = -1;
  Cell shown_[Screen::kRows][Screen::kCols];
  int cursor_visibility_ = -1;  // as last set with curs_set; -1 unknown
};

}  // namespace tonelark
