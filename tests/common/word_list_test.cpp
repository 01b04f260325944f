// The word list of the random word generator.
#include "common/word_list.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/code_table.h"

namespace tonelark {
namespace {

TEST(WordList, AThousandDistinctWordsOfCodeTableLetters) {
  CodeTables tables;
  EXPECT_GE(WordCount(), 1000);
  std::set<std::string_view> words;
  for (int i = 1; i <= WordCount(); ++i) {
    const std::string_view word = Word(i);
    ASSERT_FALSE(word.empty()) << "word " << i;
    // No word so long that, started at 69 characters, it would wrap.
    EXPECT_LE(word.size(), 10u) << word;
    for (char c : word) {
      EXPECT_TRUE(c >= 'a' && c <= 'z') << word;
      const std::optional<int> entry = tables.FindCode(std::string(1, c));
      EXPECT_TRUE(entry && *entry <= kLastPlainEntry) << word;
    }
    EXPECT_TRUE(words.insert(word).second) << word << " twice";
  }
}

}  // namespace
}  // namespace tonelark
