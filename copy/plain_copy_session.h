// Copy practice in plain lines, for a screen reader or a braille display:
// each group is keyed, the learner types the answer on a line of its own,
// and the marks, the group's score and the session's figures come back as
// short sentences, one a line. The history and the draw are those of the
// full-screen session.
//
// An empty answer keys the group again; the end of input (Ctrl-D) ends the
// session, the group being answered not counted.
#pragma once

#include "copy/copy_session.h"
#include "engine/code_table.h"
#include "engine/settings.h"
#include "platform/pc.h"
#include "shell/plain_mode.h"
#include "shell/random.h"

namespace tonelark {

// The services a plain session runs on: the lines it speaks and reads, the
// speaker and clock it keys with, the disk of the history, the draws and the
// code tables of the groups, and the keying settings.
struct PlainCopyKit {
  PlainLines& lines;
  Speaker& speaker;
  Clock& clock;
  Disk& disk;
  Random& random;
  const CodeTables& tables;
  const Settings& settings;
};

// REQUIRES: 1 <= setup.groupSize <= kMaxGroupSize.
void RunPlainCopySession(const PlainCopyKit& kit, const CopySetup& setup);

}  // namespace tonelark
