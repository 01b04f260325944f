// Reads Morse from the times a key went down and up, as a learner sends it:
// no fixed speed, uneven elements. It keeps running averages of the
// sender's dits and dahs and splits marks between them; the gaps are classed
// against the current dit (element gap below 2 dits, letter gap below 5,
// word gap beyond). A gap after a dah is lengthened by how much shorter the
// sender makes gaps after dahs than after dits, a common habit that would
// otherwise break letters apart. Within one character the marks are also
// compared with one another, so a sender who halves or doubles the speed is
// read right again within a character or two.
//
// Pure: every result follows from the times handed in.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/code_table.h"

namespace tonelark {

enum class ElementKind { kDit, kDah };

// One mark of a character and the gap that followed it.
struct DecodedElement {
  ElementKind kind = ElementKind::kDit;
  double mark_s = 0;
  double gap_s = 0;  // the gap after it: within the character, or the one that ended it
};

enum class GapKind { kLetter, kWord, kOpen };  // kOpen: the last character, nothing keyed since

struct DecodedChar {
  char sign = '*';      // '*' for a pattern the code table does not know
  std::string pattern;  // digits 1 (dit) and 3 (dah)
  std::vector<DecodedElement> elements;
  GapKind ended_by = GapKind::kOpen;
  double start_s = 0;
  double dit_s = 0;  // the sender's dit when it was read
};

class MorseDecoder {
 public:
  // Starts from the dit of `start_wpm` (PARIS timing) and a 3:1 dah.
  explicit MorseDecoder(double start_wpm);

  // Key events in time order; a repeated down or up is ignored.
  void KeyDown(double at_s);
  void KeyUp(double at_s);
  // Tells the decoder the key has stayed up until `now_s`, so a character
  // (and a word space) whose gap has passed is read without waiting for the
  // next mark.
  void Idle(double now_s);

  // What has been read since the last call: characters, with ' ' for a word
  // space after the character that a word gap ended.
  std::string TakeText();

  const std::vector<DecodedChar>& chars() const { return chars_; }
  double dit_s() const { return dit_s_; }
  double dah_s() const { return dah_s_; }
  // The time after a key-up at which the character pending ends (or, with
  // none pending, the word space is due): when to call Idle() next. Nothing
  // when no gap is running.
  std::optional<double> NextDecision() const;

 private:
  void EndCharacter(GapKind ended_by, double gap_s);
  double LetterGapLimit() const;
  double CorrectedGap(double gap_s) const;
  std::vector<ElementKind> Classify() const;
  double LocalDit() const;

  CodeTables tables_;
  double dit_s_;
  double dah_s_;
  double after_dah_shortening_ = 0;  // seconds, how much shorter gaps after dahs run
  double gap_after_dit_s_;
  double gap_after_dah_s_;
  bool down_ = false;
  bool gap_running_ = false;
  bool word_space_due_ = false;
  double down_at_ = 0;
  double up_at_ = 0;
  double char_start_ = 0;
  std::vector<double> marks_;
  std::vector<double> gaps_;  // after each mark but the last
  std::vector<DecodedChar> chars_;
  std::string text_;
};

// The dit of `wpm` words a minute on the word PARIS.
double DitSeconds(double wpm);

}  // namespace tonelark
