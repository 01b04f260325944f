#include "copy/answer_input.h"

#include <cctype>

namespace tonelark {

KeyAction AnswerInput::Take(std::string_view key) {
  if (key == kKeyF2) {
    return KeyAction::kRepeat;
  }
  if (key.size() == 1 && key[0] == kKeyEsc) {
    return KeyAction::kQuit;
  }
  if (done_) {
    return KeyAction::kLater;
  }
  if (key.size() != 1) {
    return KeyAction::kIgnored;
  }
  const char c = key[0];
  if (c == kKeyEnter) {
    done_ = true;
    return KeyAction::kDone;
  }
  if (c == kKeyBackspace) {
    if (text_.empty()) {
      return KeyAction::kIgnored;
    }
    text_.pop_back();
    return KeyAction::kTyped;
  }
  const auto byte = static_cast<unsigned char>(c);
  if (byte < 0x20 || byte >= 0x7f) {
    return KeyAction::kIgnored;
  }
  text_ += static_cast<char>(std::toupper(byte));
  if (text_.size() >= length_) {
    done_ = true;
    return KeyAction::kDone;
  }
  return KeyAction::kTyped;
}

}  // namespace tonelark
