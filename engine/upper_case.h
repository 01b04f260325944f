// Upper case as the program knows it: the 26 ASCII letters only, so that
// names, answers and the code table agree whatever else the text holds.
#pragma once

#include <string>
#include <string_view>

namespace tonelark {

// `text` with a-z made A-Z; every other byte kept.
inline std::string UpperCase(std::string_view text) {
  std::string upper(text);
  for (char& ch : upper) {
    if (ch >= 'a' && ch <= 'z') {
      ch = static_cast<char>(ch - 'a' + 'A');
    }
  }
  return upper;
}

}  // namespace tonelark
