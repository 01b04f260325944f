// The keying timing from the settings.
//
// The classic reference word PARIS is 50 dit lengths, so at w words per
// minute a dit lasts 60 / (50 w) = 1.2 / w seconds, which is 1.2 * 18.2 / w =
// 21.84 / w clock ticks. The trainer uses 20.55 / w, a little shorter, and
// then shortens it further by a factor per speed bracket, so that the slow
// speeds, where the ear waits longest, sound brisker. The character gap
// (3 dits, times spacing / 10 and the file's charGapFactor) and the word gap
// (one more character gap) are added on top of the 1-dit silence that
// follows every element.
#pragma once

#include "engine/settings.h"

namespace tonelark {

inline constexpr float kDitTicksAtOneWpm = 20.55f;

// What the keyer needs to key a character, handed to it by value.
struct Keying {
  float toneHz = 800;       // keyed at the nearest whole hertz
  float ditTicks = 0;       // one dit in clock ticks (18.2 a second)
  float spacingFactor = 1;  // spacing / 10: scales the character gap
  float charGapFactor = 1;  // the settings file's extra scale of that gap
};

// The keying of the settings in force: the dit of speedWpm with its bracket
// factor, spacingFactor = spacing / 10, the pitch and the gap factor.
Keying KeyingFor(const Settings& settings);

// The silence the keyer adds after a character's last element, in ticks:
// 3 dits times spacingFactor and charGapFactor, in double, where it is
// exact for the usual factors (a gap factor of 1), so gaps do not drift.
double CharacterGapTicks(const Keying& keying);

// The factor of the speed bracket of `speedWpm`: 28 and above 1; below 8
// 0.7; below 13 0.82; below 17 0.85; below 24 0.91; below 28 0.96.
float SpeedBracketFactor(float speedWpm);

// 20.55 / speedWpm with no bracket factor: the call-sign generator's
// random speeds are keyed so.
float PlainDitTicks(float speedWpm);

// 20.55 / speedWpm with the bracket factor applied.
float DitTicksForSpeed(float speedWpm);

}  // namespace tonelark
