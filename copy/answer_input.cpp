/*
 * Turns key presses into one answer and tells the caller what each press did; Take tests F2 and
 * Esc first, so both work even after the answer is complete.
 */
#include "copy/answer_input.h"

#include "engine/upper_case.h"

namespace tonelark {

KeyAction AnswerInput::Take(std::string_view pressed) {
  if (pressed == key::kF2) {
    return KeyAction::kRepeat;
  }
  if (pressed == key::kEsc) {
    return KeyAction::kQuit;
  }
  // Must come before the tests below: once the answer is complete, even Enter and Backspace belong
  // to what follows.
  if (done_) {
    return KeyAction::kLater;
  }
  if (pressed.size() != 1) {
    return KeyAction::kIgnored;
  }
  if (pressed == key::kEnter) {
    done_ = true;
    return KeyAction::kDone;
  }
  if (pressed == key::kBackspace) {
    if (text_.empty()) {
      return KeyAction::kIgnored;
    }
    text_.pop_back();
    return KeyAction::kTyped;
  }
  const auto byte = static_cast<unsigned char>(pressed[0]);
  if (byte < 0x20 || byte >= 0x7f) {
    return KeyAction::kIgnored;
  }
  text_ += UpperCase(pressed);
  if (text_.size() >= length_) {
    done_ = true;
    return KeyAction::kDone;
  }
  return KeyAction::kTyped;
}

}  // namespace tonelark
