// A sender's imperfect hand, put between a keyer and its speaker: every
// element and element gap is a little long or short, the dah/dit ratio
// wanders from character to character, and letter and word gaps vary. It
// changes only the lengths the speaker is asked for; the keyer's rules and
// the speaker's exact timing stay as they are. Seeded, so a text keyed
// twice with one seed gets the same hand.
//
// The keyer's rhythm tells the pieces apart: a tone is an element (a dah
// from two dits on), the silence straight after a tone is an element gap (a
// dit long, which also tells the dit), any further silence a letter or word
// gap.
#pragma once

#include <cstdint>

#include "platform/pc.h"
#include "platform/seeded_random.h"

namespace tonelark {

inline constexpr int kMostFistLevel = 10;

// What a fist of `level` (1-10; 0 keys perfectly) does, each the standard
// deviation of a random change. Element and element-gap lengths: 3 % of a
// dit per level. The dah's length over the dit's: 1.5 % of the 3 per level,
// wandering slowly. Letter and word gaps: 6 % of their length per level.
double ElementJitterDits(int level);
double DahRatioWander(int level);
double GapSpread(int level);

class FistSpeaker final : public Speaker {
 public:
  // `inner` must outlive this speaker. `dit_ticks` is the keying's dit,
  // taken until the first element gap tells it.
  FistSpeaker(Speaker& inner, int level, double dit_ticks, std::uint64_t seed);

  void Hush() override { inner_.Hush(); }
  // The inner speaker's timeline: the fist changes lengths, not time.
  Clock& clock() override { return inner_.clock(); }

 protected:
  void Play(int hz, double ticks) override;

 private:
  double Jittered(double ticks);

  Speaker& inner_;
  int level_;
  double dit_ticks_;
  SeededRandom random_;
  double wander_ = 0;  // the dah ratio's present departure, a fraction of 3
  bool after_tone_ = false;
};

}  // namespace tonelark
