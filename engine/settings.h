// The ten persistent settings, in the order of the settings file. All
// numbers are single precision; engine/timing.h derives the keying from them.
#pragma once

#include <string>

namespace tonelark {

struct Settings {
  float toneHz = 800;       // pitch; keyed at the nearest whole hertz
  float speedWpm = 20;      // words per minute
  float charGapFactor = 1;  // multiplier of the character gap; no editor
  float spacing = 10;       // character spacing, 10 = normal
  float randFreqLow = 400;  // random pitch range of the call signs
  float randFreqHigh = 1200;
  float randSpeedLow = 10;  // random speed range of the call signs
  float randSpeedHigh = 30;
  std::string writeRandomText = "Off";  // "ON" or "Off", shown for writeRandom
  float writeRandom = 0;                // 1: the generators record what they send
};

}  // namespace tonelark
