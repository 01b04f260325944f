// What the program keyed, read back from the simulated speaker's tone
// timeline, for tests that check by ear what the screen claims was sent.
// Every test that listens to the Morse reads it through here.
#pragma once

#include <string>
#include <vector>

#include "engine/code_table.h"
#include "platform/sim/sim_pc.h"

namespace tonelark {

// Whether a tone belongs to a sweep up or down (each of its tones lasts 0.12
// ticks), which the menu and the modes play around what they key.
bool IsSweepTone(const ToneEvent& e);

// One sign as the speaker played it.
struct HeardSign {
  char sign = ' ';       // ' ' for a character gap keyed alone; '#' for a pattern the table lacks
  std::string pattern;   // "13" for A: 1 a dit, 3 a dah; empty for a blank
  int hz = 0;            // the first element's pitch; 0 for a blank
  double dit_ticks = 0;  // the silence after its first element; 0 for a blank
  double start_s = 0;    // when its first element, or its blank, began
  double end_s = 0;      // when its character gap ended
};

// Reads the tones in timeline order, in the Keyer's rhythm: an element is a
// tone followed by a silence as long as itself (a dit) or a third of it (a
// dah); a silence right after an element's gap is a character gap, which
// ends the sign, and any other silence is a blank of its own. Sweep tones
// are passed over. Any other tone (a beep, a warning) is no Morse, nor is
// the silence right after it.
class MorseReader {
 public:
  explicit MorseReader(const CodeTables& tables) : tables_(tables) {}

  void Feed(const ToneEvent& e);

  // The signs whose character gap has begun.
  const std::vector<HeardSign>& signs() const { return signs_; }
  // Every element so far; one counts once the silence after it has begun.
  const std::vector<ToneEvent>& elements() const { return elements_; }
  // The signs begun, the one still being keyed included.
  int count() const;
  // The signs as one text, the one still being keyed included.
  std::string Text() const;

 private:
  enum class After { kNothing, kElement, kCharacter, kOther };

  void EndSign(const ToneEvent& gap);
  char SignOf(const std::string& pattern) const;

  const CodeTables& tables_;
  std::vector<HeardSign> signs_;
  std::vector<ToneEvent> elements_;
  HeardSign current_;
  bool tone_waiting_ = false;  // the last tone fed waits for the silence that tells what it was
  ToneEvent tone_{};
  After after_ = After::kNothing;
};

// The signs keyed since `from_s`, from the first tone that is no sweep up to
// the next sweep; a sign whose character gap is not in `timeline` is left
// out.
std::vector<HeardSign> HeardSignsSince(const std::vector<ToneEvent>& timeline, double from_s,
                                       const CodeTables& tables);

// The signs as one text.
std::string TextOf(const std::vector<HeardSign>& heard);

}  // namespace tonelark
