// The keyers as the learner's hands meet them: paddle streams in, the
// element timeline out, squeezes and the element memory of each mode.
#include "sending/paddle_keyer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tonelark {
namespace {

// Times in dits: a stream is "+d@0 -d@0.5" (press/release dit/dah at t);
// the timeline comes back as marks "start-end" in dits.
struct PaddleEvent {
  // True for a press, false for a release.
  bool press;
  Paddle paddle;
  // In dits; Timeline builds its keyer with a dit of 1.0, so these numbers serve unchanged as the
  // keyer's seconds.
  double at;
};

// Feeds the events in the order given, so a stream must be in time order, and should let go of
// every paddle it presses: one still held would go on repeating until the final Advance.
std::string Timeline(KeyerMode mode, const std::vector<PaddleEvent>& stream) {
  PaddleKeyer keyer(mode, 1.0);
  for (const PaddleEvent& e : stream) {
    e.press ? keyer.Press(e.paddle, e.at) : keyer.Release(e.paddle, e.at);
  }
  // Far beyond the last event of any row, so remembered elements and the closing key-up are all in
  // the changes.
  keyer.Advance(100);
  std::string text;
  for (const KeyChange& c : keyer.TakeChanges()) {
    char number[16];
    // %g writes 1 rather than 1.000000 and keeps six significant digits, so tiny rounding errors
    // don't show in the text compared.
    std::snprintf(number, sizeof number, "%g", c.at_s);
    // A key-down opens a mark and a key-up finishes it: down 0, up 1, down 2, up 5 becomes "0-1
    // 2-5".
    text += c.down ? (text.empty() ? "" : " ") + std::string(number) + "-" : std::string(number);
  }
  return text;
}

constexpr Paddle kDit = Paddle::kDit;
constexpr Paddle kDah = Paddle::kDah;

// The two rows on letting go of a squeeze share one stream and differ only in mode. Both paddles
// are released at 4.5, during the dit at 4-5: A stops there, while B adds the dah at 6-9.
TEST(PaddleKeyerTest, TurnsPaddleStreamsIntoElements) {
  const struct {
    const char* what;
    KeyerMode mode;
    std::vector<PaddleEvent> stream;
    const char* timeline;
  } rows[] = {
      {"a straight key sounds as held",
       KeyerMode::kStraight,
       {{true, kDit, 0}, {false, kDit, 1.3}, {true, kDit, 2.5}, {false, kDit, 6}},
       "0-1.3 2.5-6"},
      {"a tap gives one whole dit", KeyerMode::kIambicA, {{true, kDit, 0}, {false, kDit, 0.2}}, "0-1"},
      {"a held dit paddle repeats dits",
       KeyerMode::kIambicA,
       {{true, kDit, 0}, {false, kDit, 4.5}},
       "0-1 2-3 4-5"},
      {"a held dah paddle repeats dahs", KeyerMode::kIambicB, {{true, kDah, 0}, {false, kDah, 5}}, "0-3 4-7"},
      {"a squeeze alternates, dit first",
       KeyerMode::kIambicA,
       {{true, kDit, 0}, {true, kDah, 0.5}, {false, kDit, 9.5}, {false, kDah, 9.5}},
       "0-1 2-5 6-7 8-11"},
      {"iambic A: letting go of a squeeze ends with the element sounding",
       KeyerMode::kIambicA,
       {{true, kDah, 0}, {true, kDit, 0.5}, {false, kDah, 4.5}, {false, kDit, 4.5}},
       "0-3 4-5"},
      {"iambic B: letting go of a squeeze adds the other element",
       KeyerMode::kIambicB,
       {{true, kDah, 0}, {true, kDit, 0.5}, {false, kDah, 4.5}, {false, kDit, 4.5}},
       "0-3 4-5 6-9"},
      {"a dit tapped during a dah is remembered (A)",
       KeyerMode::kIambicA,
       {{true, kDah, 0}, {false, kDah, 1}, {true, kDit, 1.5}, {false, kDit, 2}},
       "0-3 4-5"},
      {"a dah tapped in a dit's space is remembered (A)",
       KeyerMode::kIambicA,
       {{true, kDit, 0}, {false, kDit, 0.5}, {true, kDah, 1.2}, {false, kDah, 1.4}},
       "0-1 2-5"},
      {"a dit tapped during a dah is remembered (B)",
       KeyerMode::kIambicB,
       {{true, kDah, 0}, {false, kDah, 1}, {true, kDit, 1.5}, {false, kDit, 2}},
       "0-3 4-5"},
      {"a press in the idle keyer starts at once",
       KeyerMode::kIambicB,
       {{true, kDit, 0}, {false, kDit, 0.1}, {true, kDah, 7.25}, {false, kDah, 7.5}},
       "0-1 7.25-10.25"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(Timeline(row.mode, row.stream), row.timeline) << row.what;
  }
}

TEST(PaddleKeyerTest, SaysWhenItNextChangesTheKey) {
  // An eighth of a second is exact in binary, as are the sums built on it, so the list of changes
  // can be compared for plain equality at the end.
  PaddleKeyer keyer(KeyerMode::kIambicA, 0.125);
  EXPECT_FALSE(keyer.NextChange());
  keyer.Press(Paddle::kDah, 1.0);
  ASSERT_TRUE(keyer.NextChange());
  // A dah is three dits: 1.0 + 3 * 0.125.
  EXPECT_DOUBLE_EQ(*keyer.NextChange(), 1.375);
  keyer.Release(Paddle::kDah, 1.05);
  keyer.Advance(1.4);
  // The key is already up, but the keyer still has the one-dit space to finish, 1.375 + 0.125. The
  // end of that space is reported too, though with nothing waiting it adds no change.
  EXPECT_DOUBLE_EQ(*keyer.NextChange(), 1.5);
  keyer.Advance(1.5);
  EXPECT_FALSE(keyer.NextChange());
  const std::vector<KeyChange> expected{{1.0, true}, {1.375, false}};
  EXPECT_EQ(keyer.TakeChanges(), expected);
}

}  // namespace
}  // namespace tonelark
