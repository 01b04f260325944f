#include "engine/timing.h"

namespace tonelark {

float SpeedBracketFactor(float speedWpm) {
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

void AdjustDitForSpeed(float& ditTicks, float speedWpm) {
  if (speedWpm >= 28) {
    return;
  }
  ditTicks = ditTicks * SpeedBracketFactor(speedWpm);
}

float DitTicksForSpeed(float speedWpm) {
  float ditTicks = kDitTicksAtOneWpm / speedWpm;
  AdjustDitForSpeed(ditTicks, speedWpm);
  return ditTicks;
}

}  // namespace tonelark
