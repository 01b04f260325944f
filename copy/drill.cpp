#include "copy/drill.h"

#include <algorithm>

namespace tonelark {

std::vector<double> DrawWeights(const CharSet& set, const std::map<char, Tally>& recent) {
  std::vector<double> weights;
  for (char sign : set) {
    const auto found = recent.find(sign);
    const Tally tally = found == recent.end() ? Tally{} : found->second;
    const double accuracy = (tally.right + 1.0) / (tally.sent + 2.0);
    weights.push_back(kWeightFloor + (1 - kWeightFloor) * (1 - accuracy));
  }
  return weights;
}

int NextKochLevel(const SessionRecord& session) {
  const bool step = session.completed() && PassesKochStep(session.Total());
  return std::min(session.kochLevel + (step ? 1 : 0), kMaxKochLevel);
}

int KochLevelFromHistory(const History& history) {
  for (auto it = history.sessions.rbegin(); it != history.sessions.rend(); ++it) {
    if (it->kochLevel > 0) {
      return NextKochLevel(*it);
    }
  }
  return kFirstKochLevel;
}

}  // namespace tonelark
