/*
 * Checks with two tables how a float becomes text, through NumberText and NumberItem, and how
 * ParseNumber turns text back into an optional float.
 */
#include "shell/number_text.h"

#include <gtest/gtest.h>

namespace tonelark {
namespace {

TEST(NumberTextTest, Forms) {
  // Zero and positive numbers get a blank where the minus sign would stand. Seven digits are the
  // limit: 1234567 stays whole, while 12345678 rounds to 1.234568E+07.
  struct Case {
    float value;
    const char* text;
  } cases[] = {
      {20, " 20"},
      {0.5f, " .5"},
      {800.6f, " 800.6"},
      {-3, "-3"},
      {0, " 0"},
      {0.935f, " .935"},
      {1200, " 1200"},
      {20.55f, " 20.55"},
      {1234567, " 1234567"},
      {12345678, " 1.234568E+07"},
      {0.001f, " .001"},
      {0.0001f, " .0001"},
      {0.00000012f, " 1.2E-07"},
      {-0.25f, "-.25"},
      {100, " 100"},
      {1e7f, " 1E+07"},
      {0.1234567f, " .1234567"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NumberText(c.value), c.text) << c.value;
  }
  EXPECT_EQ(NumberItem(20), "20");
  EXPECT_EQ(NumberItem(0.5f), ".5");
}

TEST(NumberTextTest, Parsing) {
  // Blank text counts as zero and D works like E, so 2D2 is 200. An empty optional stands for text
  // that is no number or, like 1e99, too large for a float.
  struct Case {
    const char* text;
    std::optional<float> value;
  } cases[] = {
      {"", 0.0f},   {"   ", 0.0f},    {"20", 20.0f},   {" 20 ", 20.0f},   {".5", 0.5f}, {"-3", -3.0f},
      {"+4", 4.0f}, {"1e3", 1000.0f}, {"2D2", 200.0f}, {"199.5", 199.5f}, {"abc", {}},  {"12abc", {}},
      {"1 2", {}},  {"-", {}},        {".", {}},       {"1e", {}},        {"1,2", {}},  {"1e99", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseNumber(c.text), c.value) << "\"" << c.text << "\"";
  }
}

}  // namespace
}  // namespace tonelark
