/*
 * Draws a row, then a digit, a suffix length and the letters, all from the same random source, and
 * joins them into one call. The row's class decides which of the middle draws are made, so the
 * number of draws varies from call to call.
 */
#include "common/call_sign_draw.h"

#include <string_view>

#include "common/prefix_table.h"
#include "common/random_draw.h"

namespace tonelark {

namespace {

constexpr int kRowDraws = kPrefixRows + 1;
constexpr int kLetterDraws = 27;
// Of 30 draws, this many give the shorter suffix in a class of 2 to 3.
constexpr int kShortSuffixDraws = 18;

// Text of blanks alone gives an empty view; otherwise the result points into the caller's
// characters, which must outlive it.
std::string_view Trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) {
    return {};
  }
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

CallSign DrawCallSign(Random& random, const CodeTables& tables) {
  CallSign call;
  call.row = DrawBelow(random, kRowDraws);
  if (call.row < 1) {
    call.row = 1;
  }
  const PrefixClass& row_class = ClassOfRow(call.row);
  if (row_class.add_digit) {
    call.digit = DrawBelow(random, 10);
  }
  call.suffix_letters = row_class.min_letters;
  if (row_class.max_letters > row_class.min_letters) {
    // In a class of 2 to 3 letters, draws 0 to 17 give 2 and 18 to 29 give 3.
    call.suffix_letters =
        DrawBelow(random, 30) < kShortSuffixDraws ? row_class.min_letters : row_class.max_letters;
  }
  call.text = Trimmed(PrefixRow(call.row));
  if (call.digit >= 0) {
    call.text += static_cast<char>('0' + call.digit);
  }
  for (int i = 0; i < call.suffix_letters; ++i) {
    int k = DrawBelow(random, kLetterDraws);
    if (k < 1) {
      k = 1;
    }
    call.text += tables.letters(k);
  }
  return call;
}

}  // namespace tonelark
