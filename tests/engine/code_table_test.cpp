/*
 * Checks the Morse tables that the keyer and the Koch sets draw on. Lookup by text gives an entry
 * number, and that number selects the character and its pattern. The tests first cover lookup,
 * then rules that hold over the whole table, then single entries whose places are fixed.
 */
#include "engine/code_table.h"

#include <gtest/gtest.h>

#include <set>

namespace tonelark {
namespace {

class CodeTableTest : public ::testing::Test {
 protected:
  CodeTables tables;
};

TEST_F(CodeTableTest, FindCodeCases) {
  struct Case {
    std::string text;
    // No value means the text has no entry. Empty text is different: it finds the empty entry,
    // while a blank finds nothing.
    std::optional<int> entry;
  } cases[] = {
      {"a", 1},  {"A", 1},  {"j", 40}, {"J", 40},         {"'", 44},  {"[", 41},
      {"e", 5},  {"0", 26}, {"?", 38}, {"", kEmptyEntry}, {" ", {}},  {"AB", {}},
      {"!", {}}, {"-", {}}, {"=", {}}, {"+", {}},         {"ab", {}}, {std::string(1, '\0'), {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tables.FindCode(c.text), c.entry) << "text \"" << c.text << "\"";
  }
}

TEST_F(CodeTableTest, TableInvariants) {
  std::set<std::string_view> chars;
  std::set<std::string_view> patterns;
  for (int i = 1; i <= kLastSignEntry; ++i) {
    const std::string_view pattern = tables.codePatterns(i);
    EXPECT_EQ(tables.codeChars(i).size(), 1u) << "entry " << i;
    EXPECT_GE(pattern.size(), 1u) << "entry " << i;
    EXPECT_LE(pattern.size(), 6u) << "entry " << i;
    // A pattern is a row of element lengths in dits, 1 for a dot and 3 for a dash: J is 1333, or
    // .---.
    EXPECT_EQ(pattern.find_first_not_of("13"), std::string_view::npos) << "entry " << i;
    EXPECT_TRUE(chars.insert(tables.codeChars(i)).second) << "duplicate char at " << i;
    EXPECT_TRUE(patterns.insert(pattern).second) << "duplicate pattern at " << i;
  }
  EXPECT_EQ(tables.codeChars(kEmptyEntry), "");
  EXPECT_EQ(tables.codePatterns(kEmptyEntry), "");
  // Every sign is taught, once.
  std::set<std::string_view> taught;
  for (int i = 1; i <= kLastSignEntry; ++i) {
    taught.insert(tables.learnOrder(i));
  }
  // Both sets come from the same number of entries and the characters are all different, so a sign
  // taught twice would leave another one out and the sets would differ.
  EXPECT_EQ(taught, chars);
}

TEST_F(CodeTableTest, FixedEntries) {
  EXPECT_EQ(tables.codeChars(40), "J");
  EXPECT_EQ(tables.codePatterns(40), "1333");
  EXPECT_EQ(DotsAndDashes(tables.codePatterns(41)), "-...-");
  EXPECT_EQ(DotsAndDashes(tables.codePatterns(42)), "...-.-");
  EXPECT_EQ(DotsAndDashes(tables.codePatterns(43)), ".-.-.");
  EXPECT_EQ(DotsAndDashes(tables.codePatterns(44)), "-.--.");
  EXPECT_EQ(DotsAndDashes(tables.codePatterns(11)), ".-..");  // L
  EXPECT_EQ(tables.learnOrder(1), "E");
  EXPECT_EQ(tables.learnOrder(27), "0");
  EXPECT_EQ(tables.learnOrder(38), "/");
  EXPECT_EQ(tables.learnOrder(39), ".");
  EXPECT_EQ(tables.learnOrder(44), "'");
  EXPECT_EQ(tables.letters(1), "A");
  EXPECT_EQ(tables.letters(26), "Z");
}

}  // namespace
}  // namespace tonelark
