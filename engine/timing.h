// The keying timing from the settings.
//
// The classic reference word PARIS is 50 dit lengths, so at w words per
// minute a dit lasts 60 / (50 w) = 1.2 / w seconds, which is 1.2 * 18.2 / w =
// 21.84 / w clock ticks. The trainer uses 20.55 / w, a little shorter, and
// then shortens it further by a factor per speed bracket, so that the slow
// speeds, where the ear waits longest, sound brisker. The character gap
// (3 dits, times spacing / 10 and the file's charGapFactor) and the word gap
// (one more character gap) are added on top of the 1-dit silence that
// follows every element: letters stand 4 dits apart, words 7.
//
// The PARIS scale is the one most Morse tools count by: a dit of exactly
// 1.2 / w seconds with no bracket factor, letters 3 dits apart and words 7
// (a character gap of 2 dits, a blank of 4, each times spacing / 10 and the
// gap factor), so that PARIS and its word gap take 50 dits.
#pragma once

#include "engine/settings.h"

namespace tonelark {

inline constexpr float kDitTicksAtOneWpm = 20.55f;
// 1.2 s at 1 wpm on the PARIS scale, in ticks of 1/18.2 s.
inline constexpr float kParisDitTicksAtOneWpm = 21.84f;

// How a words-a-minute figure becomes a dit and its gaps.
enum class SpeedScale {
  kTrainer,  // the trainer's own: 20.55 / w ticks with the bracket factor
  kParis,    // PARIS words a minute: 1.2 / w s, 3-dit letter gaps
};

// What the keyer needs to key a character, handed to it by value.
struct Keying {
  float toneHz = 800;       // keyed at the nearest whole hertz
  float ditTicks = 0;       // one dit in clock ticks (18.2 a second)
  float spacingFactor = 1;  // spacing / 10: scales the character gap
  float charGapFactor = 1;  // the settings file's extra scale of that gap
  float charGapDits = 3;    // the character gap in dits, before the two factors
  float blankGapDits = 3;   // what a blank keys, in dits, before the two factors
};

// The keying of the settings in force: the dit of speedWpm with its bracket
// factor, spacingFactor = spacing / 10, the pitch and the gap factor; on the
// PARIS scale the dit and the gaps of that scale instead.
Keying KeyingFor(const Settings& settings, SpeedScale scale = SpeedScale::kTrainer);

// The silence the keyer adds after a character's last element, in ticks:
// charGapDits dits times spacingFactor and charGapFactor, in double, where
// it is exact for the usual factors (a gap factor of 1), so gaps do not drift.
double CharacterGapTicks(const Keying& keying);

// The silence a blank (or a character the table lacks) keys, in ticks:
// blankGapDits dits times spacingFactor and charGapFactor.
double BlankGapTicks(const Keying& keying);

// The factor of the speed bracket of `speedWpm`: 28 and above 1; below 8
// 0.7; below 13 0.82; below 17 0.85; below 24 0.91; below 28 0.96.
float SpeedBracketFactor(float speedWpm);

// 20.55 / speedWpm with no bracket factor: the call-sign generator's
// random speeds are keyed so.
float PlainDitTicks(float speedWpm);

// 20.55 / speedWpm with the bracket factor applied.
float DitTicksForSpeed(float speedWpm);

}  // namespace tonelark
