#include "tutor/teach_practice.h"

#include <string>
#include <string_view>

#include "shell/program.h"

namespace tonelark {

namespace {

constexpr std::string_view kEscKey = "\x1b";
constexpr int kKeyingsPerChar = 9;
constexpr int kPracticeChars = 25;
constexpr double kPauseSeconds = 3;

// Pauses are cut short by a key pressed during them. One already waiting
// (pressed in the pause before, left for the next read) does not end this
// one, so Esc pressed after the ninth keying leaves the pause that follows
// at its full length and reaches the next prompt instead.
void Pause(Program& p, double seconds) {
  if (p.pc.keys.KeyWaiting()) {
    p.pc.clock.SleepUntil(p.pc.clock.Now() + seconds);
    return;
  }
  p.console.WaitSecondsOrKey(seconds);
}

// The pattern and sound word of one character, or a prosign's fixed lines.
void Explain(Program& p, const std::string& keyChar, const std::string& pattern, const std::string& sound,
             int position) {
  if (const ProsignNote* note = FindProsignNote(keyChar, position)) {
    p.console.PrintLine(note->patternLine);
    p.console.PrintLine(note->soundLine);
    return;
  }
  p.console.PrintLine(keyChar + " IS " + pattern);
  p.console.PrintLine("AND SOUNDS LIKE " + sound);
  p.console.PrintLine();
}

// Nine keyings on one line, each followed by a pause; Esc is looked for
// only before each keying, and any other key found there is dropped.
StepEnd KeyNineTimes(Program& p, const std::string& keyChar) {
  for (int i = 0; i < kKeyingsPerChar; ++i) {
    if (p.console.Inkey() == kEscKey) {
      return StepEnd::kEsc;
    }
    std::string sent = keyChar;
    p.SendChar(sent);
    Pause(p, kPauseSeconds);
  }
  return StepEnd::kCompleted;
}

}  // namespace

StepEnd TeachPair(Program& p, const LessonPair& pair) {
  Console& console = p.console;
  for (;;) {
    console.Color(15, 1);
    console.PrintLine();
    console.LineInput("PRESS ENTER TO BEGIN -- press <ESC> for menu");
    console.PrintLine();
    Explain(p, pair.firstChar, pair.firstPattern, pair.firstSound, 1);
    if (KeyNineTimes(p, pair.firstChar) == StepEnd::kEsc) {
      return StepEnd::kEsc;
    }
    console.PrintLine();
    Pause(p, kPauseSeconds);
    console.PrintLine();

    console.LineInput("PRESS ENTER TO BEGIN");
    console.PrintLine();
    Explain(p, pair.secondChar, pair.secondPattern, pair.secondSound, 2);
    if (KeyNineTimes(p, pair.secondChar) == StepEnd::kEsc) {
      return StepEnd::kEsc;
    }
    console.PrintLine();
    if (console.LineInput("LISTEN TO CHARACTERS AGAIN? <Y> OR <N>") != "Y") {
      return StepEnd::kCompleted;
    }
  }
}

StepEnd PracticePair(Program& p, const LessonPair& pair) {
  Console& console = p.console;
  console.Color(15, 1);
  console.LineInput("Press enter to begin - <ESC> during session for menu");
  console.PrintLine();
  for (int i = 0; i < kPracticeChars; ++i) {
    if (console.Inkey() == kEscKey) {
      return StepEnd::kEsc;
    }
    // 1 or 2 with equal chance: a draw of 0 is drawn again.
    int r = 0;
    do {
      r = static_cast<int>(3.0f * p.random.Next());
    } while (r < 1 || r > 2);
    Pause(p, kPauseSeconds);
    std::string keyChar = r == 1 ? pair.firstChar : pair.secondChar;
    p.SendChar(keyChar);
    console.Print(" ");
  }
  Pause(p, kPauseSeconds);
  return StepEnd::kCompleted;
}

}  // namespace tonelark
