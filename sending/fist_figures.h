// How good a fist is, from the characters the decoder read: every length in
// units of the sender's own dit (the mean of the dits sent), so the figures
// say how even the keying is at whatever speed the learner sends.
//
// - ratio: mean dah / dit (3 is the standard);
// - element gap, letter gap, word gap: mean gap in dits (1, 3, 7);
// - speed: words a minute on the word PARIS from the mean dit;
// - spread: the standard deviation of each, in dits (of the ratio: of the
//   dahs' lengths in dits);
// - evenness, 0-100: 100 x (1 - 2 x the mean coefficient of variation of
//   dits, dahs, element gaps and letter gaps), within 0 and 100: a fist
//   whose elements vary by 5 % gets 90, by 25 % gets 50, by 50 % or more 0.
// Word gaps of more than kLongestWordGapDits are pauses and not counted.
#pragma once

#include <string>
#include <vector>

#include "sending/morse_decoder.h"

namespace tonelark {

inline constexpr double kLongestWordGapDits = 14;

struct Figure {
  double mean = 0;
  double spread = 0;
  int count = 0;
};

struct CharOffness {
  char sign;
  double off_dits;  // mean distance of its elements from 1 : 3 : 1, in dits
};

struct FistFigures {
  double dit_s = 0;
  double wpm = 0;
  Figure ratio;
  Figure element_gap;
  Figure letter_gap;
  Figure word_gap;
  int evenness = 0;
  std::vector<CharOffness> furthest_off;  // the worst first, at most three
};

// The figures of `chars`; all zero when no dit was sent.
FistFigures FigureFist(const std::vector<DecodedChar>& chars);

// The figures of one character in the sender's dits, for the line under it:
// "-.- 3.2 1.1" style text, dah/dit ratio and mean element gap.
std::string CharTiming(const DecodedChar& decoded, double dit_s);

}  // namespace tonelark
