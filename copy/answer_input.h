// The learner's answer to one group as keys arrive, while the group sounds
// and after: characters up to the group's length (upper-cased), Backspace,
// Enter to end early, and the two keys that act at once, F2 (key the group
// again) and Esc (end the session).
#pragma once

#include <string>
#include <string_view>

#include "platform/pc.h"

namespace tonelark {

enum class KeyAction {
  kTyped,    // the answer changed
  kIgnored,  // a key with no meaning here
  kDone,     // the answer is complete: Enter, or the last character typed
  kRepeat,   // F2
  kQuit,     // Esc
  kLater,    // the answer was already complete: the key belongs to what follows
};

class AnswerInput {
 public:
  // An answer of length 0 is complete from the start: every key goes on.
  explicit AnswerInput(std::size_t length) : length_(length), done_(length == 0) {}

  KeyAction Take(std::string_view pressed);

  const std::string& text() const { return text_; }
  bool done() const { return done_; }

 private:
  std::size_t length_;
  std::string text_;
  bool done_;
};

}  // namespace tonelark
