// Which characters a session sends: each drawn with a weight from how well
// it was copied lately, so weak characters come more often while none is
// starved, and the Koch level, which grows by one character of the teaching
// order after a completed session of 90 % or better.
#pragma once

#include <cstddef>
#include <map>
#include <vector>

#include "common/random_draw.h"
#include "copy/char_set.h"
#include "copy/history.h"
#include "copy/summary.h"

namespace tonelark {

// How many of the latest sessions the weights look at.
inline constexpr std::size_t kWeightSessions = 5;
// The weight of a character always copied right, against 1 for one never
// copied right.
inline constexpr double kWeightFloor = 0.2;
// The Koch level of a learner with no Koch session yet.
inline constexpr int kFirstKochLevel = 2;

// One weight per character of `set`: kWeightFloor + (1 - kWeightFloor) *
// (1 - a), with a = (right + 1) / (sent + 2) from `recent`, so a character
// not sent lately counts as half right.
std::vector<double> DrawWeights(const CharSet& set, const std::map<char, Tally>& recent);

// The fewest groups a session needs before its score may move the Koch
// level: fewer say too little about the characters.
inline constexpr int kKochStepGroups = 10;

// The Koch level after a session: one more when it was completed at 90 % or
// better with at least kKochStepGroups groups, never beyond kMaxKochLevel.
int NextKochLevel(const SessionRecord& session);

// The level to start at when none is asked for: NextKochLevel of the latest
// Koch session, or kFirstKochLevel.
int KochLevelFromHistory(const History& history);

}  // namespace tonelark
