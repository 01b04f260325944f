/*
 * Checks where an 80 x 25 picture goes in a terminal and what is said when it does not fit. Layout
 * cases cover both sides of the size limit, and the notice is checked for its sizes and then fed
 * through the word wrapper at many widths.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/terminal/screen_layout.h"

namespace tonelark {
namespace {

TEST(TerminalLayoutTest, PictureIsCentredOrDoesNotFit) {
  struct Case {
    int rows;
    int cols;
    PictureLayout expected;
  };
  // Each margin is half the spare space, rounded down: 40 rows leave 15 spare, so 7 above. One
  // dimension too small is enough to refuse, as with 60 rows by 40 columns.
  const Case cases[] =
      {
          {40, 100, {true, 7, 10}}, {25, 80, {true, 0, 0}},
          {26, 81, {true, 0, 0}},  // the odd line goes below, the odd column right
          {27, 83, {true, 1, 1}},   {50, 200, {true, 12, 60}},
          {24, 80, {false, 0, 0}},  {25, 79, {false, 0, 0}},
          {60, 40, {false, 0, 0}},  {0, 0, {false, 0, 0}},
      };
  for (const Case& c : cases) {
    EXPECT_EQ(LayoutPicture(c.rows, c.cols), c.expected) << c.cols << " x " << c.rows;
  }
}

TEST(TerminalLayoutTest, NoticeNamesBothSizes) {
  // Columns come first here, whereas LayoutPicture takes rows first.
  const std::string notice = TooSmallNotice(60, 20);
  EXPECT_NE(notice.find("80 x 25"), std::string::npos) << notice;
  EXPECT_NE(notice.find("60 x 20"), std::string::npos) << notice;
}

TEST(TerminalLayoutTest, WrapWordsCases) {
  using Lines = std::vector<std::string>;
  EXPECT_EQ(WrapWords("a bb ccc", 4), (Lines{"a bb", "ccc"}));
  EXPECT_EQ(WrapWords("a bb ccc", 8), (Lines{"a bb ccc"}));
  EXPECT_EQ(WrapWords("  a   bb  ", 10), (Lines{"a bb"}));
  // A word longer than the width is cut into full-width pieces instead of overflowing.
  EXPECT_EQ(WrapWords("abcdefgh", 3), (Lines{"abc", "def", "gh"}));
  EXPECT_EQ(WrapWords("x abcdef y", 3), (Lines{"x", "abc", "def", "y"}));
  EXPECT_EQ(WrapWords("", 5), Lines{});
  EXPECT_EQ(WrapWords("word", 0), Lines{});
}

// At every width the notice keeps within the terminal and loses no word
// when the width holds the longest word.
TEST(TerminalLayoutTest, NoticeWrapsAtEveryWidth) {
  const std::string notice = TooSmallNotice(79, 24);
  for (int width = 1; width <= 90; ++width) {
    const std::vector<std::string> lines = WrapWords(notice, width);
    std::string joined;
    for (const std::string& line : lines) {
      EXPECT_LE(static_cast<int>(line.size()), width);
      EXPECT_FALSE(line.empty());
      joined += joined.empty() ? line : " " + line;
    }
    // Rejoining puts a space between lines, so a word split at a narrow width would not come back
    // whole.
    if (width >= 10) {  // "terminal;" and "enlarge" are the longest words
      EXPECT_EQ(joined, notice) << "width " << width;
    }
  }
}

}  // namespace
}  // namespace tonelark
