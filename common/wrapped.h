// Breaking a line of text to fit a screen or a window.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace tonelark {

// `text` in lines of at most `width`, broken at blanks where there are any;
// the blanks at a break go.
std::vector<std::string> Wrapped(const std::string& text, std::size_t width);

}  // namespace tonelark
