/*
 * Turns the copy history into the next session's draw weights and Koch level. The weights come
 * from recent tallies, the level from the newest session that had one.
 */
#include "copy/drill.h"

#include <algorithm>

namespace tonelark {

std::vector<double> DrawWeights(const CharSet& set, const std::map<char, Tally>& recent) {
  std::vector<double> weights;
  for (char sign : set) {
    const auto found = recent.find(sign);
    const Tally tally = found == recent.end() ? Tally{} : found->second;
    // The added 1 and 2 avoid a division by zero: an unsent character gets 1/2, so weight 0.2 +
    // 0.8 * 0.5 = 0.6.
    const double accuracy = (tally.right + 1.0) / (tally.sent + 2.0);
    weights.push_back(kWeightFloor + (1 - kWeightFloor) * (1 - accuracy));
  }
  return weights;
}

int NextKochLevel(const SessionRecord& session) {
  const bool step =
      session.completed() && session.groupsDone >= kKochStepGroups && PassesKochStep(session.Total());
  return std::min(session.kochLevel + (step ? 1 : 0), kMaxKochLevel);
}

int KochLevelFromHistory(const History& history) {
  // Sessions stand oldest first, so the search runs from the back.
  const auto last = std::find_if(history.sessions.rbegin(), history.sessions.rend(),
                                 [](const SessionRecord& session) { return session.kochLevel > 0; });
  return last == history.sessions.rend() ? kFirstKochLevel : NextKochLevel(*last);
}

}  // namespace tonelark
