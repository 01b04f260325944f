/*
 * Centres the picture on the terminal, words the notice for one that is too small, and breaks text
 * into lines of a given width. The functions keep no state and work from their arguments and the
 * Screen size constants.
 */
#include "platform/terminal/screen_layout.h"

#include "platform/screen.h"

namespace tonelark {

PictureLayout LayoutPicture(int terminal_rows, int terminal_cols) {
  if (terminal_rows < Screen::kRows || terminal_cols < Screen::kCols) {
    return {};
  }
  // On 30 rows by 100 columns, top is 5 / 2 = 2 and left is 20 / 2 = 10.
  return {true, (terminal_rows - Screen::kRows) / 2, (terminal_cols - Screen::kCols) / 2};
}

// Columns come first here but rows first in LayoutPicture; both are int, so a swap still compiles.
std::string TooSmallNotice(int terminal_cols, int terminal_rows) {
  return "Tonelark needs a terminal of at least " + std::to_string(Screen::kCols) + " x " +
         std::to_string(Screen::kRows) + "; this one is " + std::to_string(terminal_cols) + " x " +
         std::to_string(terminal_rows) + ". Please enlarge it.";
}

std::vector<std::string> WrapWords(std::string_view text, int width) {
  std::vector<std::string> lines;
  if (width < 1) {
    return lines;
  }
  const std::size_t limit = static_cast<std::size_t>(width);
  std::string line;
  std::size_t pos = 0;
  while (pos < text.size()) {
    if (text[pos] == ' ') {
      ++pos;
      continue;
    }
    std::size_t end = text.find(' ', pos);
    if (end == std::string_view::npos) {
      end = text.size();
    }
    std::string_view word = text.substr(pos, end - pos);
    pos = end;
    if (!line.empty() && line.size() + 1 + word.size() > limit) {
      lines.push_back(line);
      line.clear();
    }
    // At width 5, "abcdefgh" gives the line "abcde", and "fgh" begins a line that a one-letter
    // word can still join.
    while (word.size() > limit) {
      if (!line.empty()) {
        lines.push_back(line);
        line.clear();
      }
      lines.emplace_back(word.substr(0, limit));
      word.remove_prefix(limit);
    }
    if (word.empty()) {
      continue;
    }
    if (!line.empty()) {
      line += ' ';
    }
    line += word;
  }
  if (!line.empty()) {
    lines.push_back(line);
  }
  return lines;
}

}  // namespace tonelark
