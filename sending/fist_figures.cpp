/*
 * Turns decoded characters into means, spreads and an evenness score, measured in the sender's own
 * dits. FigureFist goes over the characters twice, because no length can be scaled until the mean
 * dit is known, and leaves the statistics to Samples. CharTiming handles a single character and
 * takes the dit length from its caller.
 */
#include "sending/fist_figures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

namespace tonelark {

namespace {

class Samples {
 public:
  void Add(double value) { values_.push_back(value); }
  bool empty() const { return values_.empty(); }

  // Divides by the number of values, not one less: 2 and 4 give mean 3 and spread 1, and a single
  // value gives spread 0. Without values it returns zeros before the division.
  Figure Summed() const {
    Figure figure;
    figure.count = static_cast<int>(values_.size());
    if (values_.empty()) {
      return figure;
    }
    double sum = 0;
    for (const double v : values_) {
      sum += v;
    }
    figure.mean = sum / static_cast<double>(values_.size());
    double squares = 0;
    for (const double v : values_) {
      squares += (v - figure.mean) * (v - figure.mean);
    }
    figure.spread = std::sqrt(squares / static_cast<double>(values_.size()));
    return figure;
  }

  double Variation() const {
    const Figure figure = Summed();
    return figure.mean > 0 ? figure.spread / figure.mean : 0;
  }

 private:
  std::vector<double> values_;
};

}  // namespace

FistFigures FigureFist(const std::vector<DecodedChar>& chars) {
  Samples dits;
  for (const DecodedChar& c : chars) {
    for (const DecodedElement& e : c.elements) {
      if (e.kind == ElementKind::kDit) {
        dits.Add(e.mark_s);
      }
    }
  }
  FistFigures fist;
  // Everything below divides by the mean dit, so dahs alone give no figures.
  if (dits.empty()) {
    return fist;
  }
  fist.dit_s = dits.Summed().mean;
  fist.wpm = 1.2 / fist.dit_s;
  Samples dahs;
  Samples element_gaps;
  Samples letter_gaps;
  Samples word_gaps;
  std::map<char, std::pair<double, int>> off;  // total distance and elements per sign
  for (const DecodedChar& c : chars) {
    for (std::size_t i = 0; i < c.elements.size(); ++i) {
      const DecodedElement& e = c.elements[i];
      const double mark = e.mark_s / fist.dit_s;
      const double gap = e.gap_s / fist.dit_s;
      const bool last = i + 1 == c.elements.size();
      // A dah of 3.4 dits followed by an inner gap of 1.2 is off by 0.4 + 0.2 = 0.6. The gap after
      // the last element belongs to the spacing between characters and is left out.
      double distance = std::abs(mark - (e.kind == ElementKind::kDah ? 3 : 1));
      if (e.kind == ElementKind::kDah) {
        dahs.Add(mark);
      }
      if (!last) {
        element_gaps.Add(gap);
        distance += std::abs(gap - 1);
      } else if (c.ended_by == GapKind::kLetter) {
        letter_gaps.Add(gap);
      } else if (c.ended_by == GapKind::kWord && gap <= kLongestWordGapDits) {
        word_gaps.Add(gap);
      }
      if (c.sign != '*') {
        off[c.sign].first += distance;
        off[c.sign].second += 1;
      }
    }
  }
  fist.ratio = dahs.Summed();
  fist.element_gap = element_gaps.Summed();
  fist.letter_gap = letter_gaps.Summed();
  fist.word_gap = word_gaps.Summed();
  // Variation has no unit, so dits in seconds can be averaged with the rest in dits. A kind with
  // no samples adds 0, as if perfectly even.
  const double variation =
      (dits.Variation() + dahs.Variation() + element_gaps.Variation() + letter_gaps.Variation()) / 4;
  fist.evenness = static_cast<int>(std::lround(std::clamp(100 * (1 - 2 * variation), 0.0, 100.0)));
  for (const auto& [sign, total] : off) {
    fist.furthest_off.push_back({sign, total.first / total.second});
  }
  // The map yields signs in character order, and the stable sort keeps that order for ties.
  std::stable_sort(fist.furthest_off.begin(), fist.furthest_off.end(),
                   [](const CharOffness& a, const CharOffness& b) { return a.off_dits > b.off_dits; });
  if (fist.furthest_off.size() > 3) {
    fist.furthest_off.resize(3);
  }
  return fist;
}

std::string CharTiming(const DecodedChar& decoded, double dit_s) {
  std::string text;
  for (const DecodedElement& e : decoded.elements) {
    char number[16];
    std::snprintf(number, sizeof number, "%s%.1f", text.empty() ? "" : " ", e.mark_s / dit_s);
    text += number;
  }
  return text;
}

}  // namespace tonelark
