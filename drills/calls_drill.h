// The call-sign speed test: Tonelark keys call signs one at a time, each at
// a pitch of its own, and the learner types each one and Enter. A call
// copied right raises the speed by a step and scores its length in Morse
// units times the speed it was keyed at; a miss lowers the speed (never
// below kCallsFloorWpm). F2 keys the call once more, for half its points.
// At the end: the score, the top speed and the personal best.
//
// Keys: characters and Backspace build the answer, Enter ends it; F2 keys
// the call again (once); Esc ends the test (the call being answered does not
// count).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "drills/drill_kit.h"
#include "engine/code_table.h"
#include "engine/settings.h"
#include "engine/timing.h"

namespace tonelark {

inline constexpr float kCallsFloorWpm = 5;
inline constexpr float kCallsTopWpm = 99;
inline constexpr std::size_t kMaxCallLength = 12;

struct CallsSetup {
  int calls = 50;
  std::vector<std::string> fromFile;  // the calls to draw from; empty: made up from the prefix table
  int lowHz = 500;                    // each call's pitch, drawn from lowHz to highHz
  int highHz = 900;
  float stepWpm = 1;
  Settings settings;
  SpeedScale scale = SpeedScale::kTrainer;  // the keying; speedWpm is the start
  std::string startedAt;                    // the session's start time as the history records it
  std::vector<std::string> warnings;        // for the intro: no sound, no history
};

// The length of `call` in Morse units: 1 a dit, 3 a dah, 1 between the
// elements of a character, 3 between characters. Characters not in the code
// table count nothing.
int MorseUnits(const CodeTables& tables, std::string_view call);

// The points of a call copied right: its units times the speed it was keyed
// at, halved when it was heard twice, rounded to a whole point.
int CallPoints(int units, float wpm, bool repeated);

// The best score among the history's call-sign tests, 0 when there is none.
int PersonalBestCalls(const std::vector<std::string>& lines);

// Runs one test. REQUIRES: 1 <= calls; kCallsFloorWpm <= speedWpm; 37 <=
// lowHz <= highHz; every call of fromFile holds only code-table characters.
void RunCallsDrill(const DrillServices& s, const CallsSetup& setup, const DrillHistory& history);

}  // namespace tonelark
