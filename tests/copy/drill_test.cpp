// The characters a session draws: weights from the history (weak ones more
// often, none starved), the sets named or by Koch level, and the Koch step.
#include "copy/drill.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <variant>

#include "copy/char_set.h"

namespace tonelark {
namespace {

// Checks how a drill picks its characters: DrawWeights turns recent tallies into one weight for
// each character, and DrawIndex maps a number from 0 up to 1 onto those weights. The Koch level is
// then followed from one session to the next through NextKochLevel and KochLevelFromHistory, and
// the characters behind a level or a typed set are checked. The random engine has a fixed seed, so
// the drawn counts repeat from run to run.
TEST(DrawWeightsTest, AWeakCharacterIsDrawnMoreOftenAndNoneIsStarved) {
  const CharSet set = "ETA";
  // E always right, T mostly wrong, A never sent lately.
  const std::map<char, Tally> recent = {{'E', {40, 40}}, {'T', {5, 40}}};
  const std::vector<double> weights = DrawWeights(set, recent);
  std::mt19937 engine(7);
  std::uniform_real_distribution<double> uniform(0, 1);
  std::map<char, int> drawn;
  constexpr int kDraws = 30000;
  for (int i = 0; i < kDraws; ++i) {
    ++drawn[set[DrawIndex(weights, uniform(engine))]];
  }
  EXPECT_GT(drawn['T'], 3 * drawn['E']) << "T " << drawn['T'] << ", E " << drawn['E'];
  EXPECT_GT(drawn['A'], drawn['E']) << "not sent lately counts as half right";
  EXPECT_GT(drawn['T'], drawn['A']);
  // Even a character always copied right keeps its floor: about
  // 0.2 / (0.22 + 0.86 + 0.6) of the draws.
  EXPECT_GT(drawn['E'], kDraws / 10);
}

TEST(DrawWeightsTest, WithNoHistoryEveryCharacterIsEquallyLikely) {
  const std::vector<double> weights = DrawWeights("EISH", {});
  for (double w : weights) {
    EXPECT_DOUBLE_EQ(w, weights[0]);
  }
  EXPECT_EQ(DrawIndex(weights, 0.0), 0u);
  // Four equal weights take a quarter each, so 0.26 falls just past the first. The neighbouring
  // checks pin the two ends of the range.
  EXPECT_EQ(DrawIndex(weights, 0.26), 1u);
  EXPECT_EQ(DrawIndex(weights, 0.9999999), 3u);
}

// Twenty groups are planned, so a smaller done stands for a session ended early.
SessionRecord KochSession(int level, int right, int sent, int done = 20) {
  SessionRecord s;
  s.wpm = 20;
  s.kochLevel = level;
  s.groupsDone = done;
  s.groupsPlanned = 20;
  s.perChar['E'] = {right, sent};
  return s;
}

TEST(KochStepTest, GrowsByOneAfterACompletedSessionOfNinetyPerCent) {
  EXPECT_EQ(NextKochLevel(KochSession(5, 90, 100)), 6);
  EXPECT_EQ(NextKochLevel(KochSession(5, 89, 100)), 5);
  EXPECT_EQ(NextKochLevel(KochSession(5, 50, 50, 10)), 5) << "ended early";
  SessionRecord short_session = KochSession(5, 45, 45, 9);
  short_session.groupsPlanned = 9;
  EXPECT_EQ(NextKochLevel(short_session), 5) << "nine groups, all right";
  // The same perfect score with enough groups does step up, so the number of groups alone held it
  // back.
  short_session.groupsDone = short_session.groupsPlanned = kKochStepGroups;
  EXPECT_EQ(NextKochLevel(short_session), 6);
  // At the top level a perfect session changes nothing.
  EXPECT_EQ(NextKochLevel(KochSession(kMaxKochLevel, 100, 100)), kMaxKochLevel);

  History history;
  EXPECT_EQ(KochLevelFromHistory(history), kFirstKochLevel);
  history.sessions.push_back(KochSession(7, 100, 100));
  // Level 0 marks a session without a Koch level; it must be passed over, not read as a fall to 0.
  SessionRecord named = KochSession(0, 0, 100);  // a --chars session between
  history.sessions.push_back(named);
  EXPECT_EQ(KochLevelFromHistory(history), 8) << "the latest Koch session counts";
}

TEST(CharSetTest, NamedCharactersAndKochSets) {
  const CodeTables tables;
  const auto set = ParseCharSet(tables, "eish5E/");
  ASSERT_TRUE(std::holds_alternative<CharSet>(set));
  // Small letters become capitals, the second E is dropped, and the order of first appearance is
  // kept.
  EXPECT_EQ(std::get<CharSet>(set), "EISH5/");
  EXPECT_EQ(KochSet(tables, 2), "ET");
  EXPECT_EQ(KochSet(tables, 27), "ETIMNASODRKHGUCBWJZVFYPXQL0");
  EXPECT_EQ(KochSet(tables, kMaxKochLevel).size(), 40u);
  for (const char* bad : {"", "E!", "E T", "[", "\x01"}) {
    const auto refused = ParseCharSet(tables, bad);
    ASSERT_TRUE(std::holds_alternative<CharSetError>(refused)) << bad;
    // rfind from position 0 can match only at the start, so this is a test for a prefix.
    EXPECT_EQ(std::get<CharSetError>(refused).message.rfind("--chars: ", 0), 0u);
  }
  EXPECT_NE(std::get<CharSetError>(ParseCharSet(tables, "E!")).message.find("'!'"), std::string::npos);
}

}  // namespace
}  // namespace tonelark
