// The decoder on streams keyed as people key: steady at several speeds,
// uneven, with odd ratios, a heavy fist, a change of speed part-way.
#include "sending/morse_decoder.h"

#include <gtest/gtest.h>

#include <string>

#include "harness/keying_streams.h"

namespace tonelark {
namespace {

// Decodes a stream as the session would: idle looks between presses, and a
// last look long after the last key-up.
std::string Decode(const std::vector<KeyPress>& presses, double start_wpm) {
  MorseDecoder decoder(start_wpm);
  std::string text;
  for (const KeyPress& p : presses) {
    while (const std::optional<double> due = decoder.NextDecision()) {
      if (*due >= p.down_s) {
        break;
      }
      decoder.Idle(*due);
      text += decoder.TakeText();
    }
    decoder.KeyDown(p.down_s);
    decoder.KeyUp(p.up_s);
    text += decoder.TakeText();
  }
  decoder.Idle(presses.back().up_s + 10);
  return text + decoder.TakeText();
}

TEST(MorseDecoderTest, ReadsStreamsOfManyFists) {
  const struct {
    const char* name;
    FistStyle style;
    double start_wpm;
    double at_least;
  } rows[] = {
      {"steady 10 wpm", {.wpm = 10}, 10, 0.99},
      {"steady 20 wpm", {.wpm = 20}, 20, 0.99},
      {"steady 35 wpm", {.wpm = 35}, 35, 0.99},
      {"jitter 10 %", {.wpm = 18, .jitter = 0.10}, 18, 0.99},
      {"jitter 15 %", {.wpm = 18, .jitter = 0.15}, 18, 0.99},
      {"jitter 25 %", {.wpm = 18, .jitter = 0.25}, 18, 0.90},
      {"ratio 2.5", {.wpm = 20, .ratio = 2.5}, 20, 0.99},
      {"ratio 3.5", {.wpm = 20, .ratio = 3.5}, 20, 0.99},
      {"heavy fist", {.wpm = 15, .jitter = 0.05, .dit_scale = 0.7, .dah_scale = 1.3}, 15, 0.97},
  };
  for (const auto& row : rows) {
    const std::string decoded = Decode(KeyedStream(kStreamText, row.style), row.start_wpm);
    EXPECT_GE(DecodeAccuracy(kStreamText, decoded), row.at_least) << row.name << ": " << decoded;
  }
}

TEST(MorseDecoderTest, SteadyKeyingComesOutLetterForLetterWithWordSpaces) {
  EXPECT_EQ(Decode(KeyedStream(kStreamText, {.wpm = 25}), 25), std::string(kStreamText) + " ");
}

// Halving or doubling the speed costs at most the three characters after
// the change.
TEST(MorseDecoderTest, IsInStepAgainWithinThreeCharactersOfASpeedChange) {
  const std::string first = "CQ CQ DE W1AW ";
  const std::string second = "PSE K NAME IS PAT QTH BOSTON";
  const std::string text = first + second;
  for (const double ratio : {0.5, 2.0}) {
    for (const std::uint32_t seed : {1u, 2u, 3u}) {
      const FistStyle style{
          .wpm = 20, .jitter = 0.05, .speed_change_at = first.size(), .wpm_after = 20 * ratio, .seed = seed};
      std::string decoded = Decode(KeyedStream(text, style), 20);
      std::erase(decoded, ' ');
      std::string tail = second.substr(3);
      std::erase(tail, ' ');
      ASSERT_GE(decoded.size(), tail.size());
      EXPECT_EQ(decoded.substr(decoded.size() - tail.size()), tail) << "x" << ratio << " seed " << seed;
    }
  }
}

TEST(MorseDecoderTest, ShowsAnUnknownPatternAsAStarAndKeepsIt) {
  MorseDecoder decoder(20);
  const double dit = DitSeconds(20);
  double t = 0;
  for (int i = 0; i < 9; ++i) {  // nine dits: no sign has that
    decoder.KeyDown(t);
    decoder.KeyUp(t + dit);
    t += 2 * dit;
  }
  decoder.Idle(t + 10 * dit);
  EXPECT_EQ(decoder.TakeText(), "* ");
  ASSERT_EQ(decoder.chars().size(), 1u);
  EXPECT_EQ(decoder.chars()[0].pattern, "111111111");
}

// A character is read as soon as its letter gap has passed, not when the
// next one starts; the word space follows when the word gap has.
TEST(MorseDecoderTest, ReadsACharacterWhenItsGapEnds) {
  MorseDecoder decoder(20);
  const double dit = DitSeconds(20);
  decoder.KeyDown(0);
  decoder.KeyUp(3 * dit);
  decoder.Idle(2.5 * dit);
  decoder.Idle(3 * dit + 1.9 * dit);
  EXPECT_EQ(decoder.TakeText(), "");
  ASSERT_TRUE(decoder.NextDecision());
  decoder.Idle(*decoder.NextDecision());
  EXPECT_EQ(decoder.TakeText(), "T");
  decoder.Idle(3 * dit + 4.5 * dit);
  EXPECT_EQ(decoder.TakeText(), "");
  decoder.Idle(*decoder.NextDecision());
  EXPECT_EQ(decoder.TakeText(), " ");
  EXPECT_FALSE(decoder.NextDecision());
}

}  // namespace
}  // namespace tonelark
