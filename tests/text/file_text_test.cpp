// Text between the PC's character set and UTF-8 files.
#include "text/file_text.h"

#include <gtest/gtest.h>

#include "shell/text_codec.h"

namespace tonelark {
namespace {

// Each row is checked in both directions, so the mapping has to be reversible: the single byte
// 0x82 becomes the two bytes C3 A9 in the file and comes back as 0x82. The literals are split
// after \x18 because a hex escape would otherwise swallow the "b" that follows.
TEST(FileTextTest, TypedTextIsWrittenAsUtf8AndReadsBackTheSame) {
  struct Case {
    std::string typed;
    std::string file;
  } cases[] = {
      {"CQ de K1ABC 73", "CQ de K1ABC 73"},
      {"a\x18"
       "b\tc",
       "a\x18"
       "b\tc"},                                                              // control characters stay bytes
      {"caf\x82", "caf\xC3\xA9"},                                            // e-acute
      {"\xE1\xC9\xCD\xBB", "\xC3\x9F\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97"},  // sharp s, a box corner
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TypedTextToFileText(c.typed), c.file) << c.typed;
    EXPECT_EQ(FileLineToSend(c.file), c.typed) << c.typed;
  }
}

// The expected strings with a NUL carry an explicit length, or they would end at it. The three
// bytes of the curly apostrophe become one NUL, so "don't?" stays six characters long, while bytes
// that are not valid UTF-8 pass through unchanged.
TEST(FileTextTest, LinesToSendHaveOneCharacterForEachCharacterOfTheLine) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string sent;
  } cases[] = {
      {"ascii", "ab?c", "ab?c"},
      {"no glyph", "don\xE2\x80\x99t?", std::string("don\0t?", 6)},
      {"no glyph after a glyph", "\xC3\xA9\xE2\x82\xAC", std::string("\x82\0", 2)},
      {"byte-order mark (the line reader drops it at the start)",
       "\xEF\xBB\xBF"
       "ok?",
       std::string("\0ok?", 4)},
      {"cp437 bytes", "\x82t\xE9?", "\x82t\xE9?"},
      {"nul bytes", std::string("x\0y", 3), std::string("x\0y", 3)},
      {"broken utf-8", "\xE2\x95 ?", "\xE2\x95 ?"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FileLineToSend(c.bytes), c.sent) << c.what;
  }
}

}  // namespace
}  // namespace tonelark
