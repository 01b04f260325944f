// The 44 signs the trainer knows and the lists that lessons and generators
// draw from: the code table (character and pattern, entries 1-40 plain,
// 41-44 the prosigns under their substitute characters), the teaching order
// and the letters. Built once at start-up from one built-in sequence.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace tonelark {

// Entry numbers of the code table.
inline constexpr int kLastPlainEntry = 40;  // 1-40: letters, digits, , . ? / J
inline constexpr int kLastSignEntry = 44;   // 41-44: BT SK AR KN as [ ] ; '
inline constexpr int kEmptyEntry = 45;      // empty, but it takes part in lookups

class CodeTables {
 public:
  static constexpr int kSlots = 50;

  // Empty until Build().
  CodeTables() = default;

  // Fills every list from the built-in sequence of 158 items: 44 into
  // learnOrder, 44 pairs of character and pattern, 26 letters.
  void Build();

  // Read access, counted from 1. A pattern is digits 1 (dit) and 3 (dah).
  // REQUIRES: 1 <= i <= 50, 1 <= i <= 44, 1 <= i <= 26 respectively.
  const std::string& codeChars(int i) const;
  const std::string& codePatterns(int i) const;
  const std::string& learnOrder(int i) const;
  const std::string& letters(int i) const;

  // The entry of an upper-cased copy of `text`, searching entries 1 to 45:
  // lower case finds its capital, a text of two or more characters is never
  // found, and an empty text is found as the empty entry 45.
  std::optional<int> FindCode(std::string_view text) const;

 private:
  std::array<std::string, kSlots> code_chars_{};
  std::array<std::string, kSlots> code_patterns_{};
  std::array<std::string, kLastSignEntry> learn_order_{};
  std::array<std::string, 26> letters_{};
};

// The text a prosign entry is shown as (" BT "), or " " for entry 45.
// REQUIRES: entry > 40.
std::string_view ProsignLabel(int entry);

// A pattern of 1s and 3s as dots and dashes: "1311" gives ".-..".
std::string DotsAndDashes(std::string_view pattern);

}  // namespace tonelark
