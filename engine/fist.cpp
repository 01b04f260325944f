#include "engine/fist.h"

#include <algorithm>
#include <cmath>

namespace tonelark {

namespace {

// Tones shorter than this part of a dit (the sweeps' short steps) are no
// elements and keep their length.
constexpr double kShortestElementDits = 0.5;
// A tone this many dits long or more is a dah.
constexpr double kDahFromDits = 2;
// No piece shrinks below this part of its keyed length.
constexpr double kShortestPart = 0.25;
// How much of the dah ratio's wander carries over from one dah to the next.
constexpr double kWanderCarry = 0.9;
// Tone requests are refused from 65536 ticks.
constexpr double kLongestTicks = 65535;

}  // namespace

double ElementJitterDits(int level) { return 0.03 * level; }
double DahRatioWander(int level) { return 0.015 * level; }
double GapSpread(int level) { return 0.06 * level; }

FistSpeaker::FistSpeaker(Speaker& inner, int level, double dit_ticks, std::uint64_t seed)
    : inner_(inner), level_(level), dit_ticks_(dit_ticks), random_(seed, 5) {}

double FistSpeaker::Jittered(double ticks) {
  return ticks + ElementJitterDits(level_) * dit_ticks_ * random_.Normal();
}

void FistSpeaker::Play(int hz, double ticks) {
  double played = ticks;
  if (level_ > 0 && ticks > 0) {
    if (hz != 0) {
      if (ticks >= kShortestElementDits * dit_ticks_) {
        if (ticks >= kDahFromDits * dit_ticks_) {
          // An AR(1) walk keeps its spread while it wanders.
          wander_ = kWanderCarry * wander_ +
                    std::sqrt(1 - kWanderCarry * kWanderCarry) * DahRatioWander(level_) * random_.Normal();
          played = ticks * (1 + wander_);
        }
        played = Jittered(played);
      }
    } else if (after_tone_) {
      dit_ticks_ = ticks;
      played = Jittered(ticks);
    } else {
      played = ticks * (1 + GapSpread(level_) * random_.Normal());
    }
    played = std::clamp(played, kShortestPart * ticks, kLongestTicks);
  }
  // Only an element's silence tells the dit, not one after a sweep's step.
  after_tone_ = hz != 0 && ticks >= kShortestElementDits * dit_ticks_;
  inner_.Tone(hz, played);
}

}  // namespace tonelark
