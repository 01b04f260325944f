#include "engine/code_table.h"

#include <cassert>

namespace tonelark {

namespace {

// The built-in sequence, consumed strictly in order by Build().
constexpr std::string_view kBuiltIn[] = {
    // Teaching order: five groups of letters, the digits, punctuation, prosigns.
    "E", "T", "I", "M", "N", "A",  //
    "S", "O", "D", "R",            //
    "K", "H", "G", "U", "C", "B",  //
    "W", "J", "Z", "V",            //
    "F", "Y", "P", "X", "Q", "L",  //
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9",  //
    ",", "/", ".", "?",                                //
    "[", "]", ";", "'",                                //
    // The code table: character, pattern (1 dit, 3 dah).
    "A", "13", "B", "3111", "C", "3131", "D", "311", "E", "1", "F", "1131",  //
    "G", "331", "H", "1111", "I", "11", "K", "313", "L", "1311", "M", "33",  //
    "N", "31", "O", "333", "P", "1331", "Q", "3313", "R", "131", "S", "111",  //
    "T", "3", "U", "113", "V", "1113", "W", "133", "X", "3113", "Y", "3133",  //
    "Z", "3311",                                                              //
    "0", "33333", "1", "13333", "2", "11333", "3", "11133", "4", "11113",     //
    "5", "11111", "6", "31111", "7", "33111", "8", "33311", "9", "33331",     //
    ",", "331133", ".", "131313", "?", "113311", "/", "31131",                //
    "J", "1333",                                                              //
    "[", "31113", "]", "111313", ";", "13131", "'", "31331",                  //
    // The letters.
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",  //
    "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z",  //
};
static_assert(std::size(kBuiltIn) == 158);

constexpr std::string_view kProsignLabels[] = {" BT ", " SK ", " AR ", " KN "};

}  // namespace

void CodeTables::Build() {
  const std::string_view* item = std::begin(kBuiltIn);
  for (std::string& entry : learn_order_) {
    entry = *item++;
  }
  for (int i = 0; i < kLastSignEntry; ++i) {
    code_chars_[i] = *item++;
    code_patterns_[i] = *item++;
  }
  for (std::string& entry : letters_) {
    entry = *item++;
  }
  assert(item == std::end(kBuiltIn));
}

const std::string& CodeTables::codeChars(int i) const {
  assert(i >= 1 && i <= kSlots);
  return code_chars_[i - 1];
}

const std::string& CodeTables::codePatterns(int i) const {
  assert(i >= 1 && i <= kSlots);
  return code_patterns_[i - 1];
}

const std::string& CodeTables::learnOrder(int i) const {
  assert(i >= 1 && i <= kLastSignEntry);
  return learn_order_[i - 1];
}

const std::string& CodeTables::letters(int i) const {
  assert(i >= 1 && i <= 26);
  return letters_[i - 1];
}

std::optional<int> CodeTables::FindCode(std::string_view text) const {
  std::string upper(text);
  for (char& ch : upper) {
    if (ch >= 'a' && ch <= 'z') {
      ch = static_cast<char>(ch - 'a' + 'A');
    }
  }
  for (int i = 1; i <= kEmptyEntry; ++i) {
    if (code_chars_[i - 1] == upper) {
      return i;
    }
  }
  return std::nullopt;
}

std::string_view ProsignLabel(int entry) {
  assert(entry > kLastPlainEntry);
  if (entry <= kLastSignEntry) {
    return kProsignLabels[entry - kLastPlainEntry - 1];
  }
  return " ";
}

std::string DotsAndDashes(std::string_view pattern) {
  std::string out;
  for (char digit : pattern) {
    out += digit == '1' ? '.' : '-';
  }
  return out;
}

}  // namespace tonelark
