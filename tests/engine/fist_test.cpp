// A fist over the keyer: each kind of piece of the rhythm varies by its own
// stated spread, the sweeps and cuts pass untouched, and level 0 is the
// keyer's own rhythm.
#include "engine/fist.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/code_table.h"
#include "engine/keyer.h"
#include "engine/timing.h"
#include "platform/sim/sim_pc.h"

namespace tonelark {
namespace {

struct Spread {
  double mean = 0;
  double deviation = 0;
};

Spread SpreadOf(const std::vector<double>& values) {
  double sum = 0;
  double squares = 0;
  for (double v : values) {
    sum += v;
    squares += v * v;
  }
  const double n = static_cast<double>(values.size());
  return {sum / n, std::sqrt(squares / n - (sum / n) * (sum / n))};
}

class FistTest : public ::testing::Test {
 protected:
  // Keys `text` through a fist of `level`; the timeline the speaker got.
  const std::vector<ToneEvent>& Key(int level, const std::string& text) {
    FistSpeaker fist(speaker, level, keying.ditTicks, 17);
    Keyer keyer(fist, tables, [](std::string_view) {});
    keyer.SendText(text, keying);
    return speaker.timeline();
  }

  SimClock clock;
  SimSpeaker speaker{clock};
  CodeTables tables;
  Keying keying = KeyingFor(Settings{});
};

TEST_F(FistTest, EachPieceVariesByItsStatedSpread) {
  constexpr int kLevel = 5;
  std::string text;
  for (int i = 0; i < 300; ++i) {
    text += "TE ";
  }
  const std::vector<ToneEvent>& timeline = Key(kLevel, text);
  const double dit = keying.ditTicks;
  std::vector<double> dits, dahs, element_gaps, letter_gaps;
  for (std::size_t i = 0; i < timeline.size(); ++i) {
    const ToneEvent& e = timeline[i];
    const bool after_tone = i > 0 && timeline[i - 1].hz != 0;
    if (e.hz != 0) {
      (e.ticks > 2 * dit ? dahs : dits).push_back(e.ticks / dit);
    } else {
      (after_tone ? element_gaps : letter_gaps).push_back(e.ticks / dit);
    }
  }
  ASSERT_EQ(dits.size(), 300u);
  ASSERT_EQ(dahs.size(), 300u);
  const double jitter = ElementJitterDits(kLevel);
  EXPECT_NEAR(SpreadOf(dits).mean, 1, 0.03);
  EXPECT_NEAR(SpreadOf(dits).deviation, jitter, 0.15 * jitter);
  EXPECT_NEAR(SpreadOf(element_gaps).deviation, jitter, 0.15 * jitter);
  // A dah varies by its own wander of three dits and the jitter besides.
  const double dah = std::hypot(3 * DahRatioWander(kLevel), jitter);
  EXPECT_NEAR(SpreadOf(dahs).mean, 3, 0.1);
  EXPECT_NEAR(SpreadOf(dahs).deviation, dah, 0.3 * dah);
  // A letter gap (3 dits) and a word gap's extra gap (3 more) alike.
  const Spread gaps = SpreadOf(letter_gaps);
  EXPECT_NEAR(gaps.mean, CharacterGapTicks(keying) / dit, 0.1);
  EXPECT_NEAR(gaps.deviation, GapSpread(kLevel) * gaps.mean, 0.15 * GapSpread(kLevel) * gaps.mean);
}

TEST_F(FistTest, LevelZeroSweepsAndCutsPassUntouched) {
  SimSpeaker plain{clock};
  Keyer keyer(plain, tables, [](std::string_view) {});
  keyer.SendText("PARIS 73", keying);
  const std::vector<ToneEvent>& perfect = Key(0, "PARIS 73");
  ASSERT_EQ(perfect.size(), plain.timeline().size());
  for (std::size_t i = 0; i < perfect.size(); ++i) {
    EXPECT_EQ(perfect[i].ticks, plain.timeline()[i].ticks) << "piece " << i;
  }

  speaker.ClearTimeline();
  FistSpeaker fist(speaker, kMostFistLevel, keying.ditTicks, 3);
  SweepUp(fist);
  fist.Tone(800, 0);
  for (const ToneEvent& e : speaker.timeline()) {
    EXPECT_FLOAT_EQ(static_cast<float>(e.ticks), e.ticks == 0 ? 0.0f : 0.12f);
  }
}

}  // namespace
}  // namespace tonelark
