// The copy practice screen: Tonelark keys a group, the learner types what
// was heard (while the group still sounds, if they like), the answer is
// marked under the group, and at the end a window sums the session up and
// the session joins the history.
//
// Keys: characters and Backspace build the answer, which ends with Enter or
// when it is as long as the group; F2 keys the group again; Esc ends the
// session (the group being answered does not count).
#pragma once

#include <string>

#include "copy/char_set.h"
#include "engine/code_table.h"
#include "platform/pc.h"
#include "shell/console.h"
#include "shell/random.h"
#include "shell/sender.h"
#include "shell/window_kit.h"

namespace tonelark {

// The services a session runs on: the desk's three; the screen of the
// answer's cursor, the speaker that Esc hushes and the clock of the gaps the
// learner types in; the disk of the history; the random draws and the code
// tables of the groups.
struct CopyKit {
  Console& console;
  WindowKit& windows;
  Sender& sender;
  Screen& screen;
  Speaker& speaker;
  Clock& clock;
  Disk& disk;
  Random& random;
  const CodeTables& tables;
};

// What a session sends: groups of characters, words of the word list, or
// made-up call signs.
enum class CopyMaterial { kGroups, kWords, kCalls };

struct CopySetup {
  CopyMaterial material = CopyMaterial::kGroups;
  CharSet chars;               // the characters named; empty: the Koch set
  int kochLevel = 0;           // with no characters named: 0 takes the level from the history
  int groups = 20;             // groups, words or calls
  int groupSize = 5;           // of groups only
  std::string historyFolder;   // empty: no history can be kept
  std::string historyProblem;  // why not, when it is empty
  // Why the history, though there, cannot be written (the session is then
  // lost at the end): said on the opening page. Empty when it can.
  std::string historyUnwritable;
  // Why nothing sounds, in the words of the sound notice: said on the
  // opening page, and the session, whose answers were never heard, is kept
  // out of the history and so out of the draw's weights. Empty when the
  // sound works or silence was asked for.
  std::string soundProblem;
  std::string startedAt;  // the session's start time as the history records it
  // How long after a group's sound its marks are held back (--echo-delay).
  double echoDelaySeconds = 0;
};

// Runs one session, keyed at the sender's settings. Words and calls are
// marked as groups are, and the summary counts those copied whole as well.
// REQUIRES: 1 <= groupSize <=
// kMaxGroupSize.
void RunCopySession(const CopyKit& kit, const CopySetup& setup);

inline constexpr int kMaxGroupSize = 10;

}  // namespace tonelark
