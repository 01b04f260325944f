// Marking an answer against the group that was sent. The answer is lined up
// with the group so that one character missed in the middle costs that
// character only: each typed character stands under one sent character, in
// order, and a sent character with none under it is missing. Of the line-ups
// with the fewest faults the one that places typed characters earliest wins,
// so "EEEE" for "EEEEE" misses the last E.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tonelark {

enum class MarkKind {
  kRight,    // typed as sent
  kWrong,    // another character typed
  kMissing,  // nothing typed, or a blank (the learner's "did not catch it")
};

struct Mark {
  char sent;
  char typed;  // ' ' when missing
  MarkKind kind;
};

// One mark per character of `sent`. REQUIRES: typed.size() <= sent.size().
std::vector<Mark> MarkAnswer(std::string_view sent, std::string_view typed);

}  // namespace tonelark
