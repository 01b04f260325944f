// The call-sign prefix table: its size, its five classes and what each class
// promises about its rows.
#include "common/prefix_table.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

#include "engine/code_table.h"

namespace tonelark {
namespace {

TEST(PrefixTable, ClassesCoverTheRowsInOrder) {
  int next = 1;
  for (const PrefixClass& c : kPrefixClasses) {
    EXPECT_EQ(c.first_row, next);
    EXPECT_GE(c.last_row, c.first_row);
    for (int row : {c.first_row, c.last_row}) {
      EXPECT_EQ(&ClassOfRow(row), &c) << "row " << row;
    }
    next = c.last_row + 1;
  }
  EXPECT_EQ(next, kPrefixRows + 1);
  EXPECT_EQ(kPrefixRows, 506);
  EXPECT_EQ(ClassOfRow(335).add_digit, true);
  EXPECT_EQ(ClassOfRow(336).add_digit, false);
  EXPECT_EQ(ClassOfRow(223).max_letters, 1);
  EXPECT_EQ(ClassOfRow(321).max_letters, 1);
}

TEST(PrefixTable, RowsAreDistinctPrefixesOfCodeTableCharacters) {
  CodeTables tables;
  std::set<std::string> rows;
  for (int row = 1; row <= kPrefixRows; ++row) {
    const std::string text(PrefixRow(row));
    ASSERT_FALSE(text.empty()) << "row " << row;
    for (char c : text) {
      const std::optional<int> entry = tables.FindCode(std::string(1, c));
      EXPECT_TRUE(entry && *entry <= kLastPlainEntry) << "row " << row << ": " << text;
      EXPECT_TRUE((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) << "row " << row << ": " << text;
    }
    EXPECT_TRUE(rows.insert(text).second) << "row " << row << " repeats " << text;
  }
}

TEST(PrefixTable, EachClassGivesCallsOfARealForm) {
  // A row that takes a digit has none of its own after its first character
  // (9A, 2E, W, DL), so the digit added is the call's numeral; a row that
  // takes only letters already carries its numeral (9M2, 3DA0, C6A, VP2E).
  const std::regex takes_digit("[0-9]?[A-Z]{1,2}");
  const std::regex has_numeral(".[A-Z0-9]*[0-9][A-Z0-9]*");
  for (int row = 1; row <= kPrefixRows; ++row) {
    const std::string text(PrefixRow(row));
    const PrefixClass& c = ClassOfRow(row);
    if (c.add_digit) {
      EXPECT_TRUE(std::regex_match(text, takes_digit)) << "row " << row << ": " << text;
    } else {
      EXPECT_TRUE(std::regex_match(text, has_numeral)) << "row " << row << ": " << text;
      EXPECT_LE(text.size(), 4u) << "row " << row << ": " << text;
    }
    // With its two spaces the longest call still ends by column 80 when it
    // starts after 71 characters of a line.
    const std::size_t longest =
        text.size() + (c.add_digit ? 1 : 0) + static_cast<std::size_t>(c.max_letters) + 2;
    EXPECT_LE(longest, 9u) << "row " << row << ": " << text;
  }
}

}  // namespace
}  // namespace tonelark
