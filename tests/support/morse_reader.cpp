/*
 * Rebuilds keyed signs from tones and silences fed one at a time. Feed holds each tone until the
 * next event, because the length of the silence shows whether it was a dit, a dah or no Morse.
 * Elements gather in current_, and EndSign moves it to the finished signs at the character gap.
 * HeardSignsSince runs a fresh reader over one stretch of a timeline.
 */
#include "tests/support/morse_reader.h"

#include <cmath>

namespace tonelark {

namespace {

// How far a length may stray from its exact number of dits: the Keyer's
// lengths are products of floats.
constexpr double kLengthTolerance = 1e-4;

bool Near(double a, double b) { return std::abs(a - b) <= kLengthTolerance * b; }

}  // namespace

bool IsSweepTone(const ToneEvent& e) { return std::abs(e.ticks - 0.12) < 1e-6; }

void MorseReader::Feed(const ToneEvent& e) {
  if (IsSweepTone(e)) {
    if (tone_waiting_) {
      tone_waiting_ = false;
      after_ = After::kOther;
    }
    return;
  }
  if (e.hz != 0) {
    if (tone_waiting_) {
      after_ = After::kOther;
    }
    tone_ = e;
    tone_waiting_ = true;
    return;
  }
  if (tone_waiting_) {
    tone_waiting_ = false;
    const bool dit = Near(tone_.ticks, e.ticks);
    // Beside a silence of 2 ticks, a tone of 2 is a dit and one of 6 a dah; one of 5 is neither.
    if (!dit && !Near(tone_.ticks, 3 * e.ticks)) {
      after_ = After::kOther;  // the silence belongs to that tone
      return;
    }
    if (current_.pattern.empty()) {
      current_ = HeardSign{'#', "", tone_.hz, e.ticks, tone_.start_s, 0};
    }
    current_.pattern += dit ? '1' : '3';
    elements_.push_back(tone_);
    after_ = After::kElement;
    return;
  }
  if (after_ != After::kElement) {
    current_ = HeardSign{' ', "", 0, 0, e.start_s, 0};
  }
  EndSign(e);
}

void MorseReader::EndSign(const ToneEvent& gap) {
  if (!current_.pattern.empty()) {
    current_.sign = SignOf(current_.pattern);
  }
  current_.end_s = gap.end_s();
  signs_.push_back(current_);
  // An empty pattern means no sign is under way; Feed, count() and Text() rely on this reset.
  current_ = HeardSign{};
  after_ = After::kCharacter;
}

char MorseReader::SignOf(const std::string& pattern) const {
  for (int entry = 1; entry <= kLastSignEntry; ++entry) {
    if (tables_.codePatterns(entry) == pattern) {
      return tables_.codeChars(entry)[0];
    }
  }
  return '#';
}

int MorseReader::count() const {
  return static_cast<int>(signs_.size()) + (current_.pattern.empty() ? 0 : 1);
}

std::string MorseReader::Text() const {
  std::string text = TextOf(signs_);
  if (!current_.pattern.empty()) {
    text += SignOf(current_.pattern);
  }
  return text;
}

std::vector<HeardSign> HeardSignsSince(const std::vector<ToneEvent>& timeline, double from_s,
                                       const CodeTables& tables) {
  MorseReader reader(tables);
  bool begun = false;
  for (const ToneEvent& e : timeline) {
    if (e.start_s < from_s) {
      continue;
    }
    // A sweep before the first other event is passed over; after it, a sweep ends the reading.
    if (IsSweepTone(e) && begun) {
      break;
    }
    begun = begun || !IsSweepTone(e);
    reader.Feed(e);
  }
  return reader.signs();
}

std::string TextOf(const std::vector<HeardSign>& heard) {
  std::string text;
  for (const HeardSign& h : heard) {
    text += h.sign;
  }
  return text;
}

}  // namespace tonelark
