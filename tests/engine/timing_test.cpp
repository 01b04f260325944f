#include "engine/timing.h"

#include <gtest/gtest.h>

namespace tonelark {
namespace {

// Each bracket at both its edges, worked by hand: 20.55 / wpm times the
// bracket's factor, in ticks, and in milliseconds at 18.2 ticks a second.
TEST(TimingTest, DitLengthsAtTheEdgesOfEveryBracket) {
  struct Case {
    float wpm;
    double ticks;
    double ms;
  } cases[] = {
      {5, 2.87700, 158.08},    {7.9f, 1.82089, 100.05}, {8, 2.10638, 115.73},    {12.9f, 1.30628, 71.77},
      {13, 1.34365, 73.83},    {16.9f, 1.03358, 56.79}, {17, 1.10003, 60.44},    {20, 0.93503, 51.38},
      {23.9f, 0.78245, 42.99}, {24, 0.82200, 45.16},    {27.9f, 0.70710, 38.85}, {28, 0.73393, 40.33},
      {30, 0.68500, 37.64},    {99, 0.20758, 11.41},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(DitTicksForSpeed(c.wpm), c.ticks, 0.00001) << c.wpm << " wpm";
    EXPECT_NEAR(DitTicksForSpeed(c.wpm) / 18.2 * 1000, c.ms, 0.01) << c.wpm << " wpm";
  }
}

TEST(TimingTest, KeyingOfTheSettingsTakesTheBracketFactorOnceAndTheGaps) {
  Settings s;
  s.toneHz = 700.5f;
  s.speedWpm = 20;
  s.spacing = 12.5f;
  s.charGapFactor = 0.5f;
  const Keying k = KeyingFor(s);
  EXPECT_EQ(k.toneHz, 700.5f);
  EXPECT_NEAR(k.ditTicks, 0.935025, 0.000001);
  EXPECT_EQ(k.spacingFactor, 1.25f);
  EXPECT_EQ(k.charGapFactor, 0.5f);
  EXPECT_NEAR(CharacterGapTicks(k), 1.753172, 0.000001);  // 3 dits x 1.25 x 0.5
  s.speedWpm = 40;
  EXPECT_NEAR(KeyingFor(s).ditTicks, 0.51375, 0.000001);
  EXPECT_NEAR(PlainDitTicks(20), 1.0275, 0.000001) << "the call signs' random speeds";
}

}  // namespace
}  // namespace tonelark
