/*
 * Fills each line as far as it can before starting the next; empty text gives no lines.
 */
#include "common/wrapped.h"

#include <algorithm>

namespace tonelark {

std::vector<std::string> Wrapped(const std::string& text, std::size_t width) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = std::min(text.size(), at + width);
    if (end < text.size()) {
      // The search includes the character just past the width, so "abc def" at width 3 breaks at
      // index 3 and keeps "abc" whole.
      const std::size_t blank = text.rfind(' ', end);
      if (blank != std::string::npos && blank > at) {
        end = blank;
      }
    }
    lines.push_back(text.substr(at, end - at));
    at = end;
    while (at < text.size() && text[at] == ' ') {
      ++at;
    }
  }
  return lines;
}

}  // namespace tonelark
