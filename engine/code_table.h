// The 44 signs the trainer knows and the lists that lessons and generators
// draw from: the code table (character and pattern, entries 1-40 plain,
// 41-44 the prosigns under their substitute characters), the teaching order
// and the letters. Fixed data, checked when it is compiled.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tonelark {

// Entry numbers of the code table.
inline constexpr int kLastPlainEntry = 40;  // 1-40: letters, digits, , . ? / J
inline constexpr int kLastSignEntry = 44;   // 41-44: BT SK AR KN as [ ] ; '
inline constexpr int kEmptyEntry = 45;      // empty, but it takes part in lookups

// One row of the code table: the sign as typed and its pattern, digits 1
// (dit) and 3 (dah).
struct CodeRow {
  std::string_view sign;
  std::string_view pattern;
};

class CodeTables {
 public:
  // Read access, counted from 1. Entry 45 holds empty texts.
  // REQUIRES: 1 <= i <= 45, 1 <= i <= 44, 1 <= i <= 26 respectively.
  std::string_view codeChars(int i) const;
  std::string_view codePatterns(int i) const;
  std::string_view learnOrder(int i) const;
  std::string_view letters(int i) const;

  // The entry of an upper-cased copy of `text`, searching entries 1 to 45:
  // lower case finds its capital, a text of two or more characters is never
  // found, and an empty text is found as the empty entry 45.
  std::optional<int> FindCode(std::string_view text) const;
};

// The text a prosign entry is shown as (" BT "), or " " for entry 45.
// REQUIRES: entry > 40.
std::string_view ProsignLabel(int entry);

// A pattern of 1s and 3s as dots and dashes: "1311" gives ".-..".
std::string DotsAndDashes(std::string_view pattern);

}  // namespace tonelark
