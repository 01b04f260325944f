// What a copy session is, whichever way it is shown: the history read at
// the start, the characters and their draw weights, the warnings to give
// before the first group, the groups drawn, the Koch verdict at the end and
// the saving of the session with the note that says how it went.
#pragma once

#include <string>
#include <vector>

#include "copy/char_set.h"
#include "copy/copy_session.h"
#include "copy/history.h"
#include "copy/summary.h"
#include "engine/code_table.h"
#include "platform/pc.h"
#include "shell/random.h"

namespace tonelark {

// What the session's items are called, one and many.
struct MaterialNames {
  const char* one;
  const char* many;
};
MaterialNames NamesOf(CopyMaterial material);

struct SessionPlan {
  CopyMaterial material = CopyMaterial::kGroups;
  HistoryRead history;
  CharSet chars;
  int kochLevel = 0;  // 0: the characters were named
  std::vector<double> weights;
};

// Reads the history (when there is a folder for it) and chooses the set.
SessionPlan PlanSession(Disk& disk, const CodeTables& tables, const CopySetup& setup);

// What the learner must know before the first group: no sound, no history
// or one that cannot be read or written, damaged lines. Each a sentence.
std::vector<std::string> SessionWarnings(const CopySetup& setup, const SessionPlan& plan);

// The next item: a group of `size` characters drawn by the plan's weights,
// a word of the list or a made-up call sign.
std::string DrawGroup(const SessionPlan& plan, const CodeTables& tables, Random& random, int size);

// Adds the session to the history when it should and can be, and says what
// became of it ("Saved in ...", "Not saved: ...").
std::string SaveSessionToHistory(Disk& disk, const CopySetup& setup, const SessionPlan& plan,
                                 const SessionTally& tally, float wpm);

// For a Koch session with at least one group: what the next session does
// ("Koch level 3: 90 % or better - the next session adds R."); else empty.
std::string KochVerdict(const CodeTables& tables, const CopySetup& setup, const SessionPlan& plan,
                        const SessionTally& tally);

}  // namespace tonelark
