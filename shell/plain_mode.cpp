/*
 * Puts the plain presentation's choice, wording and timing into small functions that keep no
 * state; the score and mark functions return text and leave the saying to their caller.
 */
#include "shell/plain_mode.h"

#include <cstring>

namespace tonelark {

Presentation ChoosePresentation(bool plain_asked, const char* accessible) {
  const bool accessible_set =
      accessible != nullptr && *accessible != '\0' && std::strcmp(accessible, "0") != 0;
  return plain_asked || accessible_set ? Presentation::kPlain : Presentation::kScreen;
}

std::string ScoreWords(int right, int sent) {
  if (sent <= 0) {
    return "none sent";
  }
  // Doubling both terms rounds halves up in whole numbers: 1 of 8 gives (200 + 8) / 16 = 13.
  const long long percent = (200LL * right + sent) / (2LL * sent);
  return std::to_string(right) + " of " + std::to_string(sent) + " right, " + std::to_string(percent) +
         " percent";
}

std::string ScoreSentence(std::string_view what, int right, int sent) {
  return std::string(what) + ": " + ScoreWords(right, sent);
}

std::string MarkInWords(char sent, char typed) {
  if (typed == ' ' || typed == '\0') {
    return std::string("missed: ") + sent;
  }
  if (typed == sent) {
    return std::string("right: ") + sent;
  }
  return std::string("wrong: typed ") + typed + " for " + sent;
}

void HoldAfterSound(Clock& clock, double sound_end, double delay_seconds) {
  const double until = sound_end + delay_seconds;
  // A zero or negative delay skips the clock altogether, even when sound_end lies ahead.
  if (delay_seconds > 0 && clock.Now() < until) {
    clock.SleepUntil(until);
  }
}

}  // namespace tonelark
