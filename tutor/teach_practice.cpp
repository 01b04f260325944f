#include "tutor/teach_practice.h"

#include <string>
#include <string_view>

#include "tutor/tutor_kit.h"

namespace tonelark {

namespace {

constexpr int kKeyingsPerChar = 9;
constexpr int kPracticeChars = 25;
constexpr double kPauseSeconds = 3;

// Pauses are cut short by a key pressed during them. One already waiting
// (pressed in the pause before, left for the next read) does not end this
// one, so Esc pressed after the ninth keying leaves the pause that follows
// at its full length and reaches the next prompt instead.
void Pause(const TutorKit& p, double seconds) {
  if (p.keys.KeyWaiting()) {
    p.clock.SleepUntil(p.clock.Now() + seconds);
    return;
  }
  p.console.WaitSecondsOrKey(seconds);
}

// The pattern and sound word of one character, or a prosign's fixed lines.
void Explain(const TutorKit& p, const LessonChar& lessonChar, int position) {
  if (const ProsignNote* note = FindProsignNote(lessonChar.keyChar, position)) {
    p.console.PrintLine(note->patternLine);
    p.console.PrintLine(note->soundLine);
    return;
  }
  p.console.PrintLine(std::string(lessonChar.keyChar) + " IS " + std::string(lessonChar.pattern));
  p.console.PrintLine("AND SOUNDS LIKE " + std::string(lessonChar.sound));
  p.console.PrintLine();
}

// Nine keyings on one line, each followed by a pause; Esc is looked for
// only before each keying, and any other key found there is dropped.
StepEnd KeyNineTimes(const TutorKit& p, std::string_view keyChar) {
  for (int i = 0; i < kKeyingsPerChar; ++i) {
    if (p.console.Inkey() == key::kEsc) {
      return StepEnd::kEsc;
    }
    p.sender.Send(keyChar);
    Pause(p, kPauseSeconds);
  }
  return StepEnd::kCompleted;
}

// One character of the pair: its prompt, its explanation, nine keyings.
StepEnd TeachChar(const TutorKit& p, std::string_view prompt, const LessonChar& lessonChar, int position) {
  p.console.LineInput(prompt);
  p.console.PrintLine();
  Explain(p, lessonChar, position);
  return KeyNineTimes(p, lessonChar.keyChar);
}

}  // namespace

StepEnd TeachPair(const TutorKit& p, const LessonPair& pair) {
  Console& console = p.console;
  for (;;) {
    console.Color(kWhiteOnBlue);
    console.PrintLine();
    if (TeachChar(p, "PRESS ENTER TO BEGIN -- press <ESC> for menu", pair.first, 1) == StepEnd::kEsc) {
      return StepEnd::kEsc;
    }
    console.PrintLine();
    Pause(p, kPauseSeconds);
    console.PrintLine();

    if (TeachChar(p, "PRESS ENTER TO BEGIN", pair.second, 2) == StepEnd::kEsc) {
      return StepEnd::kEsc;
    }
    console.PrintLine();
    if (console.LineInput("LISTEN TO CHARACTERS AGAIN? <Y> OR <N>") != "Y") {
      return StepEnd::kCompleted;
    }
  }
}

StepEnd PracticePair(const TutorKit& p, const LessonPair& pair) {
  Console& console = p.console;
  console.Color(kWhiteOnBlue);
  console.LineInput("Press enter to begin - <ESC> during session for menu");
  console.PrintLine();
  for (int i = 0; i < kPracticeChars; ++i) {
    if (console.Inkey() == key::kEsc) {
      return StepEnd::kEsc;
    }
    // 1 or 2 with equal chance: a draw of 0 is drawn again.
    int r = 0;
    do {
      r = static_cast<int>(3.0f * p.random.Next());
    } while (r < 1 || r > 2);
    Pause(p, kPauseSeconds);
    p.sender.Send(r == 1 ? pair.first.keyChar : pair.second.keyChar);
    console.Print(" ");
  }
  Pause(p, kPauseSeconds);
  return StepEnd::kCompleted;
}

}  // namespace tonelark
