/*
 * Finds the line-up with the fewest faults by filling a cost table from the ends of both texts
 * backwards, then walks it forwards once to write the marks.
 */
#include "engine/marking.h"

#include <algorithm>
#include <cassert>

namespace tonelark {

namespace {

// The cost of typed character t under sent character s.
int PlaceCost(char s, char t) { return (t == s && t != ' ') ? 0 : 1; }

}  // namespace

std::vector<Mark> MarkAnswer(std::string_view sent, std::string_view typed) {
  assert(typed.size() <= sent.size());
  const std::size_t n = sent.size();
  const std::size_t m = typed.size();
  // cost[i][j]: fewest faults marking sent[i..] against typed[j..].
  std::vector<std::vector<int>> cost(n + 1, std::vector<int>(m + 1, 0));
  for (std::size_t i = n + 1; i-- > 0;) {
    for (std::size_t j = m + 1; j-- > 0;) {
      if (n - i < m - j) {
        // A real line-up costs at most n, and m is above 0 here, so this never wins a minimum.
        cost[i][j] = static_cast<int>(n + m);  // more typed than sent left: no line-up
      } else if (i == n) {
        cost[i][j] = 0;
      } else if (j == m) {
        cost[i][j] = static_cast<int>(n - i);
      } else {
        cost[i][j] = std::min(PlaceCost(sent[i], typed[j]) + cost[i + 1][j + 1], 1 + cost[i + 1][j]);
      }
    }
  }
  std::vector<Mark> marks;
  std::size_t j = 0;
  for (std::size_t i = 0; i < n; ++i) {
    // Placing wins a tie. For "AB" answered "B", placing under A costs 2 and skipping 1, so A is
    // missing and B right.
    const bool place = j < m && PlaceCost(sent[i], typed[j]) + cost[i + 1][j + 1] <= 1 + cost[i + 1][j];
    if (!place) {
      marks.push_back({sent[i], ' ', MarkKind::kMissing});
      continue;
    }
    const char t = typed[j++];
    // A typed blank uses up its place yet counts as missing.
    const MarkKind kind =
        t == ' ' ? MarkKind::kMissing : (t == sent[i] ? MarkKind::kRight : MarkKind::kWrong);
    marks.push_back({sent[i], t, kind});
  }
  return marks;
}

}  // namespace tonelark
