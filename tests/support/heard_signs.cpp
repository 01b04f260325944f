/*
 * Walks a tone timeline once, gathering a pattern of 1s and 3s until a silence that follows no
 * tone closes the character, then looks the pattern up in the code table. The flag after_tone
 * tells an element's gap from that closing silence. A pattern still open when the walk ends is not
 * returned.
 */
#include "tests/support/heard_signs.h"

#include <cmath>
#include <cstddef>

namespace tonelark {

bool IsSweepTone(const ToneEvent& e) { return std::abs(e.ticks - 0.12) < 1e-6; }

std::vector<HeardSign> HeardSignsSince(const std::vector<ToneEvent>& timeline, double from_s,
                                       const CodeTables& tables) {
  std::vector<HeardSign> heard;
  std::string pattern;
  HeardSign current{' ', 0, 0};
  bool begun = false;
  bool after_tone = false;
  for (std::size_t i = 0; i < timeline.size(); ++i) {
    const ToneEvent& e = timeline[i];
    if (e.start_s < from_s) {
      continue;
    }
    if (IsSweepTone(e)) {
      if (begun) {
        break;
      }
      continue;
    }
    begun = true;
    if (e.hz != 0) {
      const double gap = i + 1 < timeline.size() ? timeline[i + 1].ticks : 0;
      if (pattern.empty()) {
        current = HeardSign{'#', e.hz, gap};
      }
      // Before a gap of 1 tick, a tone of 3 is a dah, since 3 > 2, and a tone of 1 a dit.
      pattern += e.ticks > 2 * gap ? '3' : '1';
      after_tone = true;
    } else if (after_tone) {
      after_tone = false;
    } else {
      if (pattern.empty()) {
        current = HeardSign{' ', 0, 0};
      }
      // A blank skips the search and keeps ' '; an unmatched pattern keeps '#'.
      for (int entry = 1; entry <= kLastSignEntry && !pattern.empty(); ++entry) {
        if (tables.codePatterns(entry) == pattern) {
          current.sign = tables.codeChars(entry)[0];
        }
      }
      heard.push_back(current);
      pattern.clear();
    }
  }
  return heard;
}

std::string TextOf(const std::vector<HeardSign>& heard) {
  std::string text;
  for (const HeardSign& h : heard) {
    text += h.sign;
  }
  return text;
}

}  // namespace tonelark
