// The plain presentation of the command-line drills, for a screen reader or
// a braille display: lines of text instead of a full screen, no box drawing
// or block characters, one thing a line, results and marks said in words,
// and each shown character held back a moment after its sound. Every drill
// chooses its presentation here and speaks through PlainLines.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/pc.h"

namespace tonelark {

enum class Presentation { kScreen, kPlain };

// Plain when asked for (--plain) or when ACCESSIBLE is set to anything but
// "" or "0"; `accessible` is that variable's value, null when unset.
Presentation ChoosePresentation(bool plain_asked, const char* accessible);

// The longest hold of --echo-delay, in seconds.
inline constexpr double kMaxEchoDelaySeconds = 2;

// A score in words, "18 of 20 right, 90 percent" (whole per cent, halves
// up), or "none sent"; and as a short sentence about `what`: "E: 18 of 20
// right, 90 percent".
std::string ScoreWords(int right, int sent);
std::string ScoreSentence(std::string_view what, int right, int sent);

// One character's mark in words: "right: H", "wrong: typed S for H", or, for
// `typed` a blank or '\0', "missed: H".
std::string MarkInWords(char sent, char typed);

// Sleeps on `clock` until `delay_seconds` after `sound_end` (a time of that
// clock): a character is shown no sooner than that after its sound ended.
// Returns at once when that time has passed.
void HoldAfterSound(Clock& clock, double sound_end, double delay_seconds);

// Lines to and from the learner in plain mode: what is said goes out as
// whole lines (or as a running line, part by part), what the learner types
// comes back a line at a time, echoed by the terminal itself.
class PlainLines {
 public:
  virtual ~PlainLines() = default;
  // One line, ended.
  virtual void Say(std::string_view line) = 0;
  // Text on the running line, without a line end.
  virtual void SayPart(std::string_view text) = 0;
  // Says `prompt` without a line end and returns the line typed after it,
  // without its line end; nothing when no more input can come.
  virtual std::optional<std::string> Ask(std::string_view prompt) = 0;
};

}  // namespace tonelark
