/*
 * Holds the decisions of a copy session that do not depend on how it is shown. PlanSession reads
 * the history and fixes the characters and their weights; the plan then goes unchanged to
 * SessionWarnings, DrawGroup, SaveSessionToHistory and KochVerdict. The last two also need the
 * tally of answered groups. The history state found at the start is carried in the plan, so a file
 * that could not be read then is not written at the end.
 */
#include "copy/session_plan.h"

#include <optional>

#include "common/call_sign_draw.h"
#include "common/random_draw.h"
#include "common/word_list.h"
#include "copy/drill.h"
#include "engine/upper_case.h"

namespace tonelark {

MaterialNames NamesOf(CopyMaterial material) {
  switch (material) {
    case CopyMaterial::kWords:
      return {"word", "words"};
    case CopyMaterial::kCalls:
      return {"call", "calls"};
    case CopyMaterial::kGroups:
      break;
  }
  return {"group", "groups"};
}

SessionPlan PlanSession(Disk& disk, const CodeTables& tables, const CopySetup& setup) {
  SessionPlan plan;
  plan.material = setup.material;
  // Without a folder the history stays empty, so the weights come out equal and the Koch level
  // falls back to the first.
  if (!setup.historyFolder.empty()) {
    plan.history = ReadHistory(disk, setup.historyFolder + "/" + kHistoryFileName);
  }
  if (setup.material != CopyMaterial::kGroups) {
    // For words and calls the set does not steer the draw, and kochLevel stays 0, so such sessions
    // neither use nor move the Koch level.
    plan.chars = KochSet(tables, kMaxKochLevel);  // the order the summary lists them in
  } else if (!setup.chars.empty()) {
    plan.chars = setup.chars;
  } else {
    // A level asked for wins over the one worked out from the history.
    plan.kochLevel = setup.kochLevel > 0 ? setup.kochLevel : KochLevelFromHistory(plan.history.history);
    plan.chars = KochSet(tables, plan.kochLevel);
  }
  // Must follow the choice of characters: weight i belongs to character i, and DrawGroup relies on
  // that.
  plan.weights = DrawWeights(plan.chars, RecentTallies(plan.history.history, kWeightSessions));
  return plan;
}

std::vector<std::string> SessionWarnings(const CopySetup& setup, const SessionPlan& plan) {
  std::vector<std::string> warnings;
  const HistoryRead& history = plan.history;
  if (!setup.soundProblem.empty()) {
    warnings.push_back(setup.soundProblem + "; this session is not added to the history.");
  }
  // One reason at most is given for not keeping the history, the most basic first: no folder, then
  // unreadable, then unwritable.
  if (setup.historyFolder.empty()) {
    warnings.push_back("No history is kept: " + setup.historyProblem);
  } else if (history.state == HistoryState::kUnreadable) {
    warnings.push_back("The history cannot be read (" + history.problem +
                       "); it is left as it is and this session is not added to it.");
  } else if (!setup.historyUnwritable.empty()) {
    warnings.push_back("The history cannot be written (" + setup.historyUnwritable +
                       "); this session will not be saved.");
  }
  // An unreadable history has no line count to speak of, so damage is reported only for one that
  // was read.
  if (history.state != HistoryState::kUnreadable && history.history.damagedLines > 0) {
    warnings.push_back("The history has " + std::to_string(history.history.damagedLines) +
                       " damaged line(s); they are kept as they stand.");
  }
  return warnings;
}

std::string DrawGroup(const SessionPlan& plan, const CodeTables& tables, Random& random, int size) {
  if (plan.material == CopyMaterial::kWords) {
    // The added 1 shifts the draw to the list's numbering: a draw of 0 takes Word(1). `size` plays
    // no part for words and call signs.
    return UpperCase(Word(DrawBelow(random, WordCount()) + 1));
  }
  if (plan.material == CopyMaterial::kCalls) {
    return DrawCallSign(random, tables).text;
  }
  std::string group;
  for (int i = 0; i < size; ++i) {
    // The index drawn from the weights is used on the characters, so both must have the same
    // length and order.
    group += plan.chars[DrawIndex(plan.weights, random.Next())];
  }
  return group;
}

std::string SaveSessionToHistory(Disk& disk, const CopySetup& setup, const SessionPlan& plan,
                                 const SessionTally& tally, float wpm) {
  // The refusals come before any record is built, and each returns its own sentence. The first
  // covers a session left before an answer, which would otherwise add a line with no tallies.
  if (tally.groups() == 0) {
    return std::string("No ") + NamesOf(setup.material).one + " was answered: the history is left as it was.";
  }
  if (!setup.soundProblem.empty()) {
    return "Not saved: nothing sounded, so the answers say nothing of what was heard.";
  }
  if (setup.historyFolder.empty()) {
    return "Not saved: " + setup.historyProblem;
  }
  const std::string path = setup.historyFolder + "/" + kHistoryFileName;
  // Appending here could endanger lines that could not be read, so the plan's state forbids it
  // even if the disk has recovered since.
  if (plan.history.state == HistoryState::kUnreadable) {
    return "Not saved: the history could not be read (" + plan.history.problem + ").";
  }
  SessionRecord record;
  record.startedAt = setup.startedAt;
  record.wpm = wpm;
  record.kochLevel = plan.kochLevel;
  record.groupsDone = tally.groups();
  record.groupsPlanned = setup.groups;
  record.perChar = tally.perChar();
  // For groups of characters the material stays empty, and FormatSession then leaves out both
  // fields.
  if (setup.material != CopyMaterial::kGroups) {
    record.material = NamesOf(setup.material).many;
    record.whole = tally.whole();
  }
  if (const std::optional<std::string> failure = SaveSession(disk, path, record)) {
    return "Not saved (" + *failure + "): " + path;
  }
  return "Saved in " + path;
}

// Fills in just the fields NextKochLevel reads and asks it, so the sentence follows the same rule
// that KochLevelFromHistory applies to a saved session.
std::string KochVerdict(const CodeTables& tables, const CopySetup& setup, const SessionPlan& plan,
                        const SessionTally& tally) {
  if (plan.kochLevel == 0 || tally.groups() == 0) {
    return "";
  }
  SessionRecord session;
  session.kochLevel = plan.kochLevel;
  session.groupsDone = tally.groups();
  session.groupsPlanned = setup.groups;
  session.perChar = tally.perChar();
  const int next = NextKochLevel(session);
  std::string text = "Koch level " + std::to_string(plan.kochLevel) + ": ";
  if (next > plan.kochLevel) {
    return text + "90 % or better - the next session adds " + std::string(tables.learnOrder(next)) + ".";
  }
  // From here on the level stays, and the tests look for the reason in turn. With 8 of 8 groups at
  // 95 % the session is complete and the level may still grow, so the group count is named; the
  // score is blamed only when nothing else is left.
  if (!session.completed()) {
    return text + "ended early - the next session keeps these characters.";
  }
  if (plan.kochLevel == kMaxKochLevel) {
    return text + "every character is in the set.";
  }
  if (session.groupsDone < kKochStepGroups) {
    return text + "fewer than " + std::to_string(kKochStepGroups) +
           " groups - the next session keeps these characters.";
  }
  return text + "below 90 % - the next session keeps these characters.";
}

}  // namespace tonelark
