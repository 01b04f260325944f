#include "sending/morse_decoder.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tonelark {

namespace {

// How far each new mark moves the running averages.
constexpr double kAverageWeight = 0.4;
// Gaps of at least these many dits end a letter and a word.
constexpr double kLetterGapDits = 2.0;
constexpr double kWordGapDits = 5.0;
// Marks of one character that differ by this factor or more are a dit and
// a dah, whatever the averages say.
constexpr double kKindsApart = 1.7;
// A mark this much longer than the dah, or shorter than the dit, means the
// sender changed speed: the averages jump to it at once.
constexpr double kSpeedJump = 1.5;

}  // namespace

double DitSeconds(double wpm) { return 1.2 / wpm; }

MorseDecoder::MorseDecoder(double start_wpm)
    : dit_s_(DitSeconds(start_wpm)), dah_s_(3 * dit_s_), gap_after_dit_s_(dit_s_), gap_after_dah_s_(dit_s_) {}

void MorseDecoder::KeyDown(double at_s) {
  if (down_) {
    return;
  }
  Idle(at_s);
  if (gap_running_) {
    const double gap = at_s - up_at_;
    if (!marks_.empty()) {
      gaps_.push_back(gap);  // still within the character
    } else if (!chars_.empty()) {
      // The gap that ended the last character is known in full only now.
      DecodedChar& last = chars_.back();
      last.elements.back().gap_s = gap;
      last.ended_by = CorrectedGap(gap) >= kWordGapDits * dit_s_ ? GapKind::kWord : GapKind::kLetter;
    }
  }
  if (marks_.empty()) {
    char_start_ = at_s;
  }
  down_ = true;
  gap_running_ = false;
  down_at_ = at_s;
}

void MorseDecoder::KeyUp(double at_s) {
  if (!down_) {
    return;
  }
  down_ = false;
  const double mark = std::max(at_s - down_at_, 0.0);
  const double ratio = dah_s_ / dit_s_;
  if (mark > kSpeedJump * dah_s_) {
    dah_s_ = mark;
    dit_s_ = mark / ratio;
  } else if (mark < dit_s_ / kSpeedJump) {
    dit_s_ = mark;
    dah_s_ = mark * ratio;
  }
  marks_.push_back(mark);
  up_at_ = at_s;
  gap_running_ = true;
  word_space_due_ = false;
}

void MorseDecoder::Idle(double now_s) {
  std::optional<double> due = NextDecision();
  if (due && !marks_.empty() && now_s >= *due) {
    EndCharacter(GapKind::kOpen, now_s - up_at_);
    word_space_due_ = true;
    due = NextDecision();
  }
  if (due && marks_.empty() && word_space_due_ && now_s >= *due) {
    text_ += ' ';
    word_space_due_ = false;
  }
}

std::optional<double> MorseDecoder::NextDecision() const {
  if (down_ || !gap_running_) {
    return std::nullopt;
  }
  const double shortening = CorrectedGap(0);
  if (!marks_.empty()) {
    return up_at_ + LetterGapLimit() - shortening;
  }
  if (word_space_due_) {
    return up_at_ + kWordGapDits * dit_s_ - shortening;
  }
  return std::nullopt;
}

std::string MorseDecoder::TakeText() { return std::exchange(text_, {}); }

double MorseDecoder::CorrectedGap(double gap_s) const {
  const bool after_dah = !marks_.empty() ? marks_.back() >= std::sqrt(dit_s_ * dah_s_)
                                         : (!chars_.empty() && chars_.back().pattern.back() == '3');
  return after_dah ? gap_s + after_dah_shortening_ : gap_s;
}

double MorseDecoder::LetterGapLimit() const { return kLetterGapDits * LocalDit(); }

// The dit that the character being keyed shows, once it holds both kinds of
// mark; the running one before that.
double MorseDecoder::LocalDit() const {
  const std::vector<ElementKind> kinds = Classify();
  double dits = 0;
  int dit_count = 0;
  bool any_dah = false;
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    if (kinds[i] == ElementKind::kDit) {
      dits += marks_[i];
      ++dit_count;
    } else {
      any_dah = true;
    }
  }
  if (dit_count == 0 || !any_dah) {
    return dit_s_;
  }
  return dits / dit_count;
}

std::vector<ElementKind> MorseDecoder::Classify() const {
  double split = std::sqrt(dit_s_ * dah_s_);
  if (marks_.size() >= 2) {
    std::vector<double> sorted = marks_;
    std::sort(sorted.begin(), sorted.end());
    double widest = 0;
    for (std::size_t i = 1; i < sorted.size(); ++i) {
      const double apart = sorted[i] / std::max(sorted[i - 1], 1e-6);
      if (apart >= kKindsApart && apart > widest) {
        widest = apart;
        split = std::sqrt(sorted[i] * sorted[i - 1]);
      }
    }
  }
  std::vector<ElementKind> kinds;
  kinds.reserve(marks_.size());
  for (const double mark : marks_) {
    kinds.push_back(mark >= split ? ElementKind::kDah : ElementKind::kDit);
  }
  return kinds;
}

void MorseDecoder::EndCharacter(GapKind ended_by, double gap_s) {
  const std::vector<ElementKind> kinds = Classify();
  DecodedChar decoded;
  decoded.start_s = char_start_;
  decoded.ended_by = ended_by;
  for (std::size_t i = 0; i < marks_.size(); ++i) {
    const bool dah = kinds[i] == ElementKind::kDah;
    decoded.pattern += dah ? '3' : '1';
    decoded.elements.push_back({kinds[i], marks_[i], i < gaps_.size() ? gaps_[i] : gap_s});
    if (dah) {
      dah_s_ += kAverageWeight * (marks_[i] - dah_s_);
    } else {
      dit_s_ += kAverageWeight * (marks_[i] - dit_s_);
    }
    if (i < gaps_.size()) {
      double& average = dah ? gap_after_dah_s_ : gap_after_dit_s_;
      average += kAverageWeight * (gaps_[i] - average);
    }
  }
  after_dah_shortening_ = std::max(0.0, gap_after_dit_s_ - gap_after_dah_s_);
  decoded.dit_s = dit_s_;
  std::optional<int> entry;
  for (int i = 1; i <= kLastSignEntry; ++i) {
    if (tables_.codePatterns(i) == decoded.pattern) {
      entry = i;
      break;
    }
  }
  decoded.sign = entry ? tables_.codeChars(*entry)[0] : '*';
  text_ += decoded.sign;
  chars_.push_back(std::move(decoded));
  marks_.clear();
  gaps_.clear();
}

}  // namespace tonelark
