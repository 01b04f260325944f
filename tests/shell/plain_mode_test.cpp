/*
 * Pins down the plain presentation: when it is chosen, how scores and marks read as sentences, and
 * how long it waits after a sound, with a simulated clock as the only state.
 */
#include "shell/plain_mode.h"

#include <gtest/gtest.h>

#include "platform/sim/sim_pc.h"

namespace tonelark {
namespace {

TEST(PlainModeTest, ChosenByTheFlagOrAccessible) {
  struct Case {
    bool flag;
    const char* accessible;
    Presentation want;
  } cases[] = {
      {false, nullptr, Presentation::kScreen}, {false, "", Presentation::kScreen},
      {false, "0", Presentation::kScreen},     {false, "1", Presentation::kPlain},
      {false, "yes", Presentation::kPlain},    {true, nullptr, Presentation::kPlain},
      {true, "0", Presentation::kPlain},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChoosePresentation(c.flag, c.accessible), c.want)
        << c.flag << " " << (c.accessible ? c.accessible : "(unset)");
  }
}

// Percentages round to the nearest whole number, so 2 of 3 (66.7) reads 67, and zero sent needs
// its own sentence, since there is no percentage of nothing.
TEST(PlainModeTest, ScoresAndMarksInWords) {
  EXPECT_EQ(ScoreSentence("E", 18, 20), "E: 18 of 20 right, 90 percent");
  EXPECT_EQ(ScoreSentence("H", 2, 3), "H: 2 of 3 right, 67 percent");
  EXPECT_EQ(ScoreSentence("S", 1, 8), "S: 1 of 8 right, 13 percent") << "a half goes up";
  EXPECT_EQ(ScoreSentence("K", 0, 0), "K: none sent");
  EXPECT_EQ(MarkInWords('H', 'H'), "right: H");
  EXPECT_EQ(MarkInWords('H', 'S'), "wrong: typed S for H");
  EXPECT_EQ(MarkInWords('H', ' '), "missed: H");
  EXPECT_EQ(MarkInWords('H', '\0'), "missed: H");
}

TEST(PlainModeTest, HoldsUntilTheDelayAfterTheSound) {
  SimClock clock;
  HoldAfterSound(clock, 1.0, 0.25);
  EXPECT_DOUBLE_EQ(clock.Now(), 1.25);
  // The target is 0.9 + 0.25 = 1.15, behind the clock's 1.25, so time neither waits nor runs back.
  HoldAfterSound(clock, 0.9, 0.25);  // already past
  EXPECT_DOUBLE_EQ(clock.Now(), 1.25);
  HoldAfterSound(clock, 2.0, 0);
  EXPECT_DOUBLE_EQ(clock.Now(), 1.25) << "no delay, no wait";
}

}  // namespace
}  // namespace tonelark
