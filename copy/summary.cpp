/*
 * Adds up marked copy groups into tallies and turns the tallies into percentages, a pass decision
 * and a speed. Add feeds the per-character and confusion maps; Total and MostConfused only read
 * them.
 */
#include "copy/summary.h"

#include <algorithm>
#include <cmath>

namespace tonelark {

// Adding half the divisor rounds halves up: 1 of 8 gives 208 / 16 = 13.
int Percent(const Tally& tally) {
  if (tally.sent <= 0) {
    return 0;
  }
  return static_cast<int>((200LL * tally.right + tally.sent) / (2LL * tally.sent));
}

// Whole-number arithmetic keeps the limit exact: 18 of 20 passes (180 >= 180), 17 of 20 does not.
bool PassesKochStep(const Tally& tally) { return tally.sent > 0 && 10LL * tally.right >= 9LL * tally.sent; }

void SessionTally::Add(const std::vector<Mark>& marks) {
  bool whole = true;
  for (const Mark& mark : marks) {
    Tally& tally = per_char_[mark.sent];
    ++tally.sent;
    if (mark.kind == MarkKind::kRight) {
      ++tally.right;
    } else if (mark.kind == MarkKind::kWrong) {
      // Other kinds of mark count as sent but leave no pair.
      ++confusions_[{mark.sent, mark.typed}];
    }
    whole = whole && mark.kind == MarkKind::kRight;
  }
  ++groups_;
  whole_right_ += whole ? 1 : 0;
}

Tally SessionTally::Total() const {
  Tally total;
  for (const auto& [sign, tally] : per_char_) {
    total += tally;
  }
  return total;
}

std::vector<Confusion> SessionTally::MostConfused(std::size_t most) const {
  std::vector<Confusion> pairs;
  for (const auto& [pair, count] : confusions_) {
    pairs.push_back({pair.first, pair.second, count});
  }
  // The map yields pairs in character order, and the stable sort keeps that order among equal
  // counts.
  std::stable_sort(pairs.begin(), pairs.end(),
                   [](const Confusion& a, const Confusion& b) { return a.count > b.count; });
  if (pairs.size() > most) {
    pairs.resize(most);
  }
  return pairs;
}

float CopySpeedWpm(float keyedWpm, const Tally& total) {
  if (total.sent <= 0) {
    return 0;
  }
  const double wpm = static_cast<double>(keyedWpm) * total.right / total.sent;
  return static_cast<float>(std::round(wpm * 10) / 10);
}

}  // namespace tonelark
