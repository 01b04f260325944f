// Marking an answer against the group sent: which characters count as
// right, wrong and missing, and what the session adds up from the marks.
#include "engine/marking.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "copy/answer_input.h"
#include "copy/summary.h"

namespace tonelark {
namespace {

// The marks as text: the typed character when right, lower case when wrong,
// "_" when missing.
std::string Shown(const std::vector<Mark>& marks) {
  std::string text;
  for (const Mark& m : marks) {
    switch (m.kind) {
      case MarkKind::kRight:
        text += m.typed;
        break;
      case MarkKind::kWrong:
        text += static_cast<char>(std::tolower(static_cast<unsigned char>(m.typed)));
        break;
      case MarkKind::kMissing:
        text += '_';
        break;
    }
  }
  return text;
}

TEST(MarkAnswerTest, LinesTheAnswerUpWithTheGroup) {
  const struct {
    const char* sent;
    const char* typed;
    const char* marks;
  } kCases[] = {
      {"EISH5", "EISH5", "EISH5"},  // all right
      {"EISH5", "EIHH5", "EIhH5"},  // one wrong
      {"EISH5", "EIH5", "EI_H5"},   // one missed in the middle costs only it
      {"EISH5", "", "_____"},       // nothing typed
      {"EEEEE", "EEEE", "EEEE_"},   // a tie goes to the earliest places
      {"EISH5", "EI H5", "EI_H5"},  // a blank is "did not catch it"
      {"AB", "BA", "ba"},           // no reordering: both wrong
      {"ETA", "TA", "_TA"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(Shown(MarkAnswer(c.sent, c.typed)), c.marks) << c.sent << " answered " << c.typed;
  }
}

TEST(SessionTallyTest, CountsRightSentAndTheConfusedPairs) {
  SessionTally tally;
  tally.Add(MarkAnswer("EISH5", "EIHH5"));  // S as H
  tally.Add(MarkAnswer("SSH", "HS"));       // S as H, then S right, H missing
  tally.Add(MarkAnswer("S5", "S4"));        // 5 as 4
  EXPECT_EQ(tally.groups(), 3);
  EXPECT_EQ(tally.perChar().at('S'), (Tally{2, 4}));
  EXPECT_EQ(tally.perChar().at('H'), (Tally{1, 2}));
  EXPECT_EQ(tally.Total(), (Tally{6, 10}));
  const std::vector<Confusion> most = tally.MostConfused(2);
  ASSERT_EQ(most.size(), 2u);
  EXPECT_EQ(most[0].sent, 'S');
  EXPECT_EQ(most[0].typed, 'H');
  EXPECT_EQ(most[0].count, 2);
  EXPECT_EQ(most[1].sent, '5');
  EXPECT_EQ(most[1].typed, '4');
}

TEST(SummaryFiguresTest, PercentKochMarkAndCopySpeed) {
  EXPECT_EQ(Percent({8, 9}), 89);
  EXPECT_EQ(Percent({1, 8}), 13);  // 12.5 rounds up
  EXPECT_EQ(Percent({0, 0}), 0);
  EXPECT_TRUE(PassesKochStep({9, 10}));
  EXPECT_FALSE(PassesKochStep({89, 100}));
  EXPECT_FALSE(PassesKochStep({0, 0}));
  EXPECT_FLOAT_EQ(CopySpeedWpm(20, {23, 25}), 18.4f);
  EXPECT_FLOAT_EQ(CopySpeedWpm(20, {0, 0}), 0);
}

TEST(AnswerInputTest, EndsWithEnterOrAtTheGroupsLength) {
  AnswerInput answer(3);
  EXPECT_EQ(answer.Take("e"), KeyAction::kTyped);
  EXPECT_EQ(answer.Take("\b"), KeyAction::kTyped);
  EXPECT_EQ(answer.Take("\b"), KeyAction::kIgnored);
  EXPECT_EQ(answer.Take(std::string("\0H", 2)), KeyAction::kIgnored);
  EXPECT_EQ(answer.Take("s"), KeyAction::kTyped);
  EXPECT_EQ(answer.Take(key::kF2), KeyAction::kRepeat);
  EXPECT_EQ(answer.Take("/"), KeyAction::kTyped);
  EXPECT_EQ(answer.Take("5"), KeyAction::kDone);
  EXPECT_EQ(answer.text(), "S/5");
  EXPECT_EQ(answer.Take("\r"), KeyAction::kLater) << "belongs to what follows";
  EXPECT_EQ(answer.Take("\x1b"), KeyAction::kQuit);

  AnswerInput early(5);
  early.Take("t");
  EXPECT_EQ(early.Take("\r"), KeyAction::kDone);
  EXPECT_EQ(early.text(), "T");
}

}  // namespace
}  // namespace tonelark
