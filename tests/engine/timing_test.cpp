/*
 * Checks how words per minute become a dit length in clock ticks, and how the settings become the
 * values the keyer uses.
 */
#include "engine/timing.h"

#include <gtest/gtest.h>

namespace tonelark {
namespace {

TEST(TimingTest, SpeedBrackets) {
  struct Case {
    float wpm;
    float factor;
  } cases[] = {
      {5, 0.7f},   {7.9f, 0.7f},   {8, 0.82f},  {12.9f, 0.82f}, {13, 0.85f}, {16.9f, 0.85f}, {17, 0.91f},
      {20, 0.91f}, {23.9f, 0.91f}, {24, 0.96f}, {27.9f, 0.96f}, {28, 1.0f},  {30, 1.0f},     {99, 1.0f},
  };
  for (const Case& c : cases) {
    // Each bracket includes its lower end: 12.9 still takes 0.82, 13 takes 0.85.
    EXPECT_EQ(DitTicksForSpeed(c.wpm), 20.55f / c.wpm * c.factor) << c.wpm << " wpm";
  }
}

TEST(TimingTest, KnownDitLengths) {
  EXPECT_NEAR(DitTicksForSpeed(20), 0.9350, 0.00005);
  EXPECT_NEAR(DitTicksForSpeed(5), 2.8770, 0.00005);
  EXPECT_NEAR(DitTicksForSpeed(13), 1.3437, 0.00005);
  EXPECT_FLOAT_EQ(DitTicksForSpeed(30), 0.685f);
  // About 51.4 ms at 20 wpm.
  EXPECT_NEAR(DitTicksForSpeed(20) / 18.2, 0.0514, 0.00005);
}

TEST(TimingTest, KeyingOfTheSettingsTakesTheBracketFactorOnceAndTheGaps) {
  Settings s;
  s.toneHz = 700.5f;
  s.speedWpm = 20;
  s.spacing = 12.5f;
  s.charGapFactor = 0.5f;
  const Keying k = KeyingFor(s);
  EXPECT_EQ(k.toneHz, 700.5f);
  EXPECT_EQ(k.ditTicks, 20.55f / 20 * 0.91f);
  // Spacing is held in tenths, so 12.5 gives a factor of 1.25.
  EXPECT_EQ(k.spacingFactor, 1.25f);
  EXPECT_EQ(k.charGapFactor, 0.5f);
  s.speedWpm = 40;
  EXPECT_EQ(KeyingFor(s).ditTicks, 20.55f / 40);
  // No bracket factor here: 20 wpm gives 1.0275 ticks, against 0.935 from KeyingFor.
  EXPECT_EQ(PlainDitTicks(20), 20.55f / 20) << "the call signs' random speeds";
}

}  // namespace
}  // namespace tonelark
