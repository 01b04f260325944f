// The two steps of a tutor lesson. TeachPair explains each character of the
// pair and keys it nine times; PracticePair keys 25 characters drawn at
// random from the pair. Both print at the cursor in 15 on 1 and leave those
// colours set; the caller prints the heading before and decides what follows.
#pragma once

#include "tutor/lessons.h"

namespace tonelark {

struct TutorKit;

enum class StepEnd {
  kCompleted,
  kEsc,  // the learner pressed Esc; the caller goes to the tutor menu
};

// Explains and keys `pair.first`, then `pair.second`, and asks
// whether to go through them again: only a capital "Y" repeats, below what
// is already on the screen. Esc counts only at the start of each keying;
// in the prompts it is the line input's. Blocks for the whole step.
StepEnd TeachPair(const TutorKit& kit, const LessonPair& pair);

// Keys 25 characters, each of `pair.first` or `pair.second` with equal
// chance, each after a pause and followed by a space, all on one line that
// is left open after the last space. Draws from kit.random without reseeding.
// Esc counts only at the start of each character.
StepEnd PracticePair(const TutorKit& kit, const LessonPair& pair);

}  // namespace tonelark
