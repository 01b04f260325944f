/*
 * Holds the signs, patterns, prosign labels and teaching order as constexpr arrays and hands them
 * out by entry numbers counted from 1. The static_asserts tie the arrays to each other and to the
 * entry constants, so an edit that breaks a lookup rule stops the build. FindCode turns a text
 * into an entry number, and that number then selects the pattern or the prosign label. The
 * accessors return views of static data, which stay valid for the whole run.
 */
#include "engine/code_table.h"

#include <algorithm>
#include <cassert>
#include <iterator>

#include "engine/upper_case.h"

namespace tonelark {

namespace {

// The code table in entry order. J stands after the punctuation, at 40.
constexpr CodeRow kCodeTable[] = {
    {"A", "13"},     {"B", "3111"},   {"C", "3131"},   {"D", "311"},   {"E", "1"},      //  1-5
    {"F", "1131"},   {"G", "331"},    {"H", "1111"},   {"I", "11"},    {"K", "313"},    //  6-10
    {"L", "1311"},   {"M", "33"},     {"N", "31"},     {"O", "333"},   {"P", "1331"},   // 11-15
    {"Q", "3313"},   {"R", "131"},    {"S", "111"},    {"T", "3"},     {"U", "113"},    // 16-20
    {"V", "1113"},   {"W", "133"},    {"X", "3113"},   {"Y", "3133"},  {"Z", "3311"},   // 21-25
    {"0", "33333"},  {"1", "13333"},  {"2", "11333"},  {"3", "11133"}, {"4", "11113"},  // 26-30
    {"5", "11111"},  {"6", "31111"},  {"7", "33111"},  {"8", "33311"}, {"9", "33331"},  // 31-35
    {",", "331133"}, {".", "131313"}, {"?", "113311"}, {"/", "31131"}, {"J", "1333"},   // 36-40
    {"[", "31113"},  {"]", "111313"}, {";", "13131"},  {"'", "31331"},                  // 41-44
};

// Shown in place of the substitute characters of entries 41 to 44.
constexpr std::string_view kProsignLabels[] = {" BT ", " SK ", " AR ", " KN "};

// The teaching order: five groups of letters, the digits, punctuation, prosigns.
constexpr std::string_view kLearnOrder[] = {
    "E", "T", "I", "M", "N", "A",                      //
    "S", "O", "D", "R",                                //
    "K", "H", "G", "U", "C", "B",                      //
    "W", "J", "Z", "V",                                //
    "F", "Y", "P", "X", "Q", "L",                      //
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9",  //
    ",", "/", ".", "?",                                //
    "[", "]", ";", "'",                                //
};

constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// Used at compile time only. The digits matter to other code: the keyer turns each into a tone
// length, and DotsAndDashes takes whatever is not '1' for a dah.
constexpr bool IsPattern(std::string_view pattern) {
  return !pattern.empty() && pattern.size() <= 6 &&
         std::all_of(pattern.begin(), pattern.end(), [](char digit) { return digit == '1' || digit == '3'; });
}

constexpr bool PatternsAreDitsAndDahs() {
  return std::all_of(std::begin(kCodeTable), std::end(kCodeTable),
                     [](const CodeRow& row) { return IsPattern(row.pattern); });
}

constexpr bool SignsAreOneCharacter() {
  return std::all_of(std::begin(kCodeTable), std::end(kCodeTable),
                     [](const CodeRow& row) { return row.sign.size() == 1; });
}

// True when no two rows share a sign, nor two a pattern.
constexpr bool RowsAreDistinct() {
  // Compares each row with those after it. FindCode returns the first match, so a second row with
  // the same sign could never be reached, and two rows with one pattern would sound alike.
  for (auto a = std::begin(kCodeTable); a != std::end(kCodeTable); ++a) {
    for (auto b = std::next(a); b != std::end(kCodeTable); ++b) {
      if (a->sign == b->sign || a->pattern == b->pattern) {
        return false;
      }
    }
  }
  return true;
}

// True when the teaching order holds every sign of the table exactly once.
constexpr bool EverySignTaughtOnce() {
  // With both arrays 44 long and the table's signs distinct, finding each sign once also proves
  // that the teaching order holds nothing else.
  return std::all_of(std::begin(kCodeTable), std::end(kCodeTable), [](const CodeRow& row) {
    return std::count(std::begin(kLearnOrder), std::end(kLearnOrder), row.sign) == 1;
  });
}

// Covers the first 40 rows, so a prosign substitute moved in among them fails the build. The keyer
// depends on this split: it swaps in a label for entries above 40 only.
constexpr bool PlainEntriesAreLettersDigitsAndPunctuation() {
  return std::all_of(std::begin(kCodeTable), std::begin(kCodeTable) + kLastPlainEntry,
                     [](const CodeRow& row) {
                       return std::string_view("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789,.?/").find(row.sign) !=
                              std::string_view::npos;
                     });
}

static_assert(std::size(kCodeTable) == kLastSignEntry);
static_assert(std::size(kLearnOrder) == kLastSignEntry);
// Entries 41 to 44 need one label each: 44 - 40 = 4.
static_assert(std::size(kProsignLabels) == kLastSignEntry - kLastPlainEntry);
static_assert(kLetters.size() == 26);
static_assert(PatternsAreDitsAndDahs(), "a pattern is 1 to 6 digits, each 1 or 3");
// FindCode compares whole texts, so a longer sign would break its rule that a text of two or more
// characters is never found.
static_assert(SignsAreOneCharacter());
static_assert(RowsAreDistinct(), "a sign or a pattern stands twice");
static_assert(EverySignTaughtOnce());
static_assert(PlainEntriesAreLettersDigitsAndPunctuation());
// Index 39 is entry 40, the last plain one. New rows placed before J would shift it and trip this
// check.
static_assert(kCodeTable[kLastPlainEntry - 1].sign == "J");

}  // namespace

std::string_view CodeTables::codeChars(int i) const {
  assert(i >= 1 && i <= kEmptyEntry);
  // Entry 45 has no row in the array, whose last index is 43, so it must be answered before
  // indexing. The assert disappears in builds with NDEBUG; callers have to keep to the range
  // themselves.
  return i == kEmptyEntry ? std::string_view() : kCodeTable[i - 1].sign;
}

std::string_view CodeTables::codePatterns(int i) const {
  assert(i >= 1 && i <= kEmptyEntry);
  return i == kEmptyEntry ? std::string_view() : kCodeTable[i - 1].pattern;
}

// Unlike the two accessors above, this one has no empty entry: 45 is out of range here.
std::string_view CodeTables::learnOrder(int i) const {
  assert(i >= 1 && i <= kLastSignEntry);
  return kLearnOrder[i - 1];
}

std::string_view CodeTables::letters(int i) const {
  assert(i >= 1 && i <= static_cast<int>(kLetters.size()));
  return kLetters.substr(static_cast<std::size_t>(i - 1), 1);
}

std::optional<int> CodeTables::FindCode(std::string_view text) const {
  const std::string upper = UpperCase(text);
  // The loop runs through 45 so that an empty text matches the empty entry. A blank is not empty
  // and matches nothing, which the keyer uses for word gaps.
  for (int i = 1; i <= kEmptyEntry; ++i) {
    if (codeChars(i) == upper) {
      return i;
    }
  }
  return std::nullopt;
}

std::string_view ProsignLabel(int entry) {
  assert(entry > kLastPlainEntry);
  if (entry <= kLastSignEntry) {
    // Entry 41 gives index 0, " BT "; entry 44 gives index 3, " KN ".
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
