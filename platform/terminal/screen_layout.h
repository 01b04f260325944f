// Where the 80x25 picture goes on a terminal of any size, and what is shown
// instead when the terminal is too small for it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tonelark {

struct PictureLayout {
  bool fits = false;
  int top = 0;   // terminal row of the picture's row 1, counting from 0
  int left = 0;  // terminal column of the picture's column 1, counting from 0
  bool operator==(const PictureLayout&) const = default;
};

// Centred, the odd row or column going below and to the right; fits is false
// (and top/left 0) when the terminal has fewer than 25 rows or 80 columns.
PictureLayout LayoutPicture(int terminal_rows, int terminal_cols);

// The notice shown on a terminal too small for the picture.
std::string TooSmallNotice(int terminal_cols, int terminal_rows);

// `text` broken at spaces into lines of at most `width` columns (ASCII);
// a word longer than the width is cut. No line for width < 1.
std::vector<std::string> WrapWords(std::string_view text, int width);

}  // namespace tonelark
