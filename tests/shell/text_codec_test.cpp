/*
 * Checks that text lines in UTF-8 and in code page 437 come out as the same CP437 bytes, and that
 * the random generator repeats for a seed.
 */
#include "shell/text_codec.h"

#include <gtest/gtest.h>

#include "shell/random.h"

namespace tonelark {
namespace {

// Bytes that are not valid UTF-8, overlong forms included, pass through unchanged; a valid
// character without a CP437 glyph becomes a question mark.
TEST(TextCodecTest, Utf8AndCodePage437LinesGiveTheSameGlyphs) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string cp437;
  } cases[] = {
      {"ascii", "Hello, 73", "Hello, 73"},
      {"utf-8 box", "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97", "\xC9\xCD\xBB"},
      {"cp437 box", "\xC9\xCD\xBB", "\xC9\xCD\xBB"},
      {"utf-8 accents", "caf\xC3\xA9 \xC3\xBC", "caf\x82 \x81"},
      {"utf-8 with a tab", "a\t\xE2\x96\x88", "a\t\xDB"},
      {"byte-order mark (the line reader drops it at the start)", "\xEF\xBB\xBFok \xE2\x96\x91", "?ok \xB0"},
      {"no cp437 glyph", "\xE2\x82\xAC euro", "? euro"},
      {"broken utf-8", "\xE2\x95 x", "\xE2\x95 x"},
      {"overlong", "\xC0\xAF", "\xC0\xAF"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FileTextToCp437(c.bytes), c.cp437) << c.name;
  }
}

TEST(RandomTest, SeededSequencesRepeatAndStayInRange) {
  Random a;
  Random b;
  a.Randomize(9000.25);
  b.Randomize(9000.25);
  Random other;
  other.Randomize(9000.5);
  int same_as_other = 0;
  for (int i = 0; i < 10000; ++i) {
    const float x = a.Next();
    EXPECT_EQ(x, b.Next());
    EXPECT_GE(x, 0.0f);
    EXPECT_LT(x, 1.0f);
    // Two seeds may agree by chance now and then, so a few equal draws are allowed.
    same_as_other += x == other.Next();
  }
  EXPECT_LT(same_as_other, 10);
}

}  // namespace
}  // namespace tonelark
