/*
 * Turns text into key presses by moving one running clock through the marks and gaps of each
 * character's code pattern, and separately scores decoded text against what was sent. The
 * unevenness comes from one seeded generator drawn in keying order, so an added or dropped draw
 * shifts the times that follow it.
 */
#include "harness/keying_streams.h"

#include <algorithm>
#include <random>

#include "engine/code_table.h"

namespace tonelark {

namespace {

std::string_view PatternOf(const CodeTables& tables, char c) {
  // A character with no code gives an empty pattern, for which KeyedStream adds neither a press
  // nor any time.
  const std::optional<int> entry = tables.FindCode(std::string(1, c));
  return entry ? tables.codePatterns(*entry) : std::string_view{};
}

}  // namespace

std::vector<KeyPress> KeyedStream(std::string_view text, const FistStyle& style) {
  const CodeTables tables;
  std::mt19937 random(style.seed);
  std::uniform_real_distribution<double> spread(-style.jitter, style.jitter);
  const auto uneven = [&](double length) { return length * (1 + spread(random)); };
  std::vector<KeyPress> presses;
  double t = 0.5;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const double wpm = style.speed_change_at != 0 && i >= style.speed_change_at ? style.wpm_after : style.wpm;
    const double dit = 1.2 / wpm;
    if (text[i] == ' ') {
      t += uneven(4 * dit);  // with the letter gap before it, seven dits
      continue;
    }
    const std::string_view pattern = PatternOf(tables, text[i]);
    for (std::size_t e = 0; e < pattern.size(); ++e) {
      // The two scales stretch marks only; gaps keep the plain dit. At 20 wpm with ratio 3 and
      // dah_scale 1.2, a dah lasts 0.06 * 3 * 1.2 = 0.216 s before jitter.
      const double mark = pattern[e] == '1' ? dit * style.dit_scale : dit * style.ratio * style.dah_scale;
      const double down = t;
      t += uneven(mark);
      presses.push_back({down, t});
      t += uneven(e + 1 < pattern.size() ? dit : 3 * dit);
    }
  }
  return presses;
}

double DecodeAccuracy(std::string_view sent, std::string_view decoded) {
  std::string a;
  std::string b;
  std::copy_if(sent.begin(), sent.end(), std::back_inserter(a), [](char c) { return c != ' '; });
  std::copy_if(decoded.begin(), decoded.end(), std::back_inserter(b), [](char c) { return c != ' '; });
  if (a.empty()) {
    return 1;
  }
  // Longest common subsequence: the characters that line up.
  std::vector<std::vector<int>> common(a.size() + 1, std::vector<int>(b.size() + 1, 0));
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      common[i][j] =
          a[i - 1] == b[j - 1] ? common[i - 1][j - 1] + 1 : std::max(common[i - 1][j], common[i][j - 1]);
    }
  }
  // Extra decoded characters cost nothing: CQCQ read as CQQ scores 3/4, but read as CQXCQ it
  // scores 1.
  return static_cast<double>(common[a.size()][b.size()]) / static_cast<double>(a.size());
}

}  // namespace tonelark
