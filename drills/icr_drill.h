// Instant character recognition: Tonelark keys one character at a time and
// the learner presses its key as soon as it is recognised. The response
// time runs from the end of the character's last element, on the clock the
// keying runs on, to the key; the learner's own reaction time, measured at
// the start on plain beeps, is taken off. A wrong key is answered with a low
// tone and the character keyed again. The next character is drawn by how
// slow and how wrong each one has been, none ever left out. At the end: per
// character right / tried, the median and the 90th percentile, and whether
// it is known.
//
// Keys: a character's key answers; Esc ends the drill (the character being
// answered does not count).
#pragma once

#include <string>
#include <vector>

#include "drills/drill_kit.h"
#include "drills/icr_figures.h"
#include "engine/settings.h"
#include "engine/timing.h"

namespace tonelark {

inline constexpr int kCalibrationBeeps = 5;
inline constexpr int kBeepHz = 880;  // a pitch no sweep plays
inline constexpr double kBeepSeconds = 0.15;
inline constexpr int kLowToneHz = 250;
inline constexpr double kLowToneSeconds = 0.3;

struct IcrSetup {
  std::string chars;  // the characters to draw from, each once
  int count = 50;     // characters in the drill
  Settings settings;
  SpeedScale scale = SpeedScale::kTrainer;  // the keying
  std::string startedAt;
  std::vector<std::string> warnings;  // for the intro: no sound, no history
};

// The tries of each character at `wpm` in the history's drills, oldest first.
IcrTries IcrHistoryTries(const std::vector<std::string>& lines, float wpm);

// Runs one drill. REQUIRES: chars not empty, each a plain character of the
// code table; 1 <= count.
void RunIcrDrill(const DrillServices& s, const IcrSetup& setup, const DrillHistory& history);

}  // namespace tonelark
