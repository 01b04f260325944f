// The 506 call-sign prefixes that the call-sign generator draws from, and the
// five classes of rows that say how a call is completed: whether a digit
// follows the prefix and how many suffix letters it takes.
#pragma once

#include <array>
#include <string_view>

namespace tonelark {

inline constexpr int kPrefixRows = 506;

// The completion of the calls of rows first_row to last_row: a digit 0-9
// after the prefix when add_digit, then min_letters to max_letters suffix
// letters (a class of 2 to 3 takes 2 with probability 18/30).
struct PrefixClass {
  int first_row;
  int last_row;
  bool add_digit;
  int min_letters;
  int max_letters;
};

inline constexpr std::array<PrefixClass, 5> kPrefixClasses = {{
    {1, 61, true, 3, 3},
    {62, 222, true, 2, 3},
    {223, 321, true, 1, 1},
    {322, 335, true, 2, 2},
    {336, 506, false, 2, 3},
}};

// The class that row `row` belongs to. REQUIRES: 1 <= row <= kPrefixRows.
const PrefixClass& ClassOfRow(int row);

// The prefix text of row `row`: capitals and digits, no blanks.
// REQUIRES: 1 <= row <= kPrefixRows.
std::string_view PrefixRow(int row);

}  // namespace tonelark
