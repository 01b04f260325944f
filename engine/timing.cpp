/*
 * Turns words a minute into a dit in clock ticks, and a Keying into the lengths of its gaps.
 */
#include "engine/timing.h"

namespace tonelark {

float SpeedBracketFactor(float speedWpm) {
  // Each test relies on those before it, so only speeds from 24 to below 28 reach the end.
  if (speedWpm >= 28) {
    return 1.0f;
  }
  if (speedWpm < 8) {
    return 0.7f;
  }
  if (speedWpm < 13) {
    return 0.82f;
  }
  if (speedWpm < 17) {
    return 0.85f;
  }
  if (speedWpm < 24) {
    return 0.91f;
  }
  return 0.96f;
}

float PlainDitTicks(float speedWpm) { return kDitTicksAtOneWpm / speedWpm; }

float DitTicksForSpeed(float speedWpm) { return PlainDitTicks(speedWpm) * SpeedBracketFactor(speedWpm); }

Keying KeyingFor(const Settings& settings, SpeedScale scale) {
  // At 20 wpm the dit is about 0.935 ticks (1.0275 * 0.91); both gaps default to 3 dits.
  Keying keying{settings.toneHz, DitTicksForSpeed(settings.speedWpm), settings.spacing / 10,
                settings.charGapFactor};
  if (scale == SpeedScale::kParis) {
    keying.ditTicks = kParisDitTicksAtOneWpm / settings.speedWpm;
    keying.charGapDits = 2;
    keying.blankGapDits = 4;
  }
  return keying;
}

double CharacterGapTicks(const Keying& keying) {
  // The cast comes first so that the whole product is worked in double.
  return static_cast<double>(keying.ditTicks) * keying.spacingFactor * keying.charGapDits *
         keying.charGapFactor;
}

double BlankGapTicks(const Keying& keying) {
  return static_cast<double>(keying.ditTicks) * keying.spacingFactor * keying.blankGapDits *
         keying.charGapFactor;
}

}  // namespace tonelark
