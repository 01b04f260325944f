// The fist figures: in the sender's own dits, whatever the speed, and an
// evenness that falls as the keying gets uneven.
#include "sending/fist_figures.h"

#include <gtest/gtest.h>

#include <cmath>

#include "harness/keying_streams.h"

namespace tonelark {
namespace {

std::vector<DecodedChar> Read(std::string_view text, const FistStyle& style) {
  MorseDecoder decoder(style.wpm);
  for (const KeyPress& p : KeyedStream(text, style)) {
    decoder.KeyDown(p.down_s);
    decoder.KeyUp(p.up_s);
  }
  decoder.Idle(1e6);
  return decoder.chars();
}

TEST(FistFiguresTest, MeasuresAnEvenFistInItsOwnDits) {
  const FistFigures fist = FigureFist(Read("PARIS PARIS PARIS", {.wpm = 15, .ratio = 3.5}));
  EXPECT_NEAR(fist.wpm, 15, 0.01);
  EXPECT_NEAR(fist.ratio.mean, 3.5, 1e-6);
  EXPECT_NEAR(fist.element_gap.mean, 1, 1e-6);
  EXPECT_NEAR(fist.letter_gap.mean, 3, 1e-6);
  EXPECT_NEAR(fist.word_gap.mean, 7, 1e-6);
  EXPECT_NEAR(fist.ratio.spread, 0, 1e-6);
  EXPECT_EQ(fist.evenness, 100);
}

TEST(FistFiguresTest, EvennessFallsWithUnevenKeying) {
  int last = 101;
  for (const double jitter : {0.0, 0.1, 0.2, 0.3}) {
    const int evenness = FigureFist(Read(kStreamText, {.wpm = 18, .jitter = jitter})).evenness;
    EXPECT_LT(evenness, last) << jitter;
    last = evenness;
  }
  // Even spread of +-30 % has a variation of 0.3 / sqrt(3).
  EXPECT_NEAR(last, 100 * (1 - 2 * 0.3 / std::sqrt(3.0)), 10);
}

TEST(FistFiguresTest, NamesTheCharactersFurthestOffAndLeavesPausesOut) {
  // Short dits and long dahs: the dah-heavy characters are furthest off.
  std::vector<DecodedChar> chars = Read("EEEE OOO EEE", {.wpm = 20, .dah_scale = 1.5});
  chars.back().elements.back().gap_s = 60;  // a pause before more keying
  chars.back().ended_by = GapKind::kWord;
  const FistFigures fist = FigureFist(chars);
  ASSERT_FALSE(fist.furthest_off.empty());
  EXPECT_EQ(fist.furthest_off[0].sign, 'O');
  EXPECT_EQ(fist.word_gap.count, 2);
}

TEST(FistFiguresTest, IsEmptyWithoutADit) { EXPECT_EQ(FigureFist({}).wpm, 0); }

}  // namespace
}  // namespace tonelark
