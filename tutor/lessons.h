// What the tutor teaches, as data: the eight groups with their menus, their
// lessons of two characters (headings, empty lines, patterns, sound words),
// their prompts and drill ranges, and the fixed lines that explain the
// prosigns. The lesson flow reads these tables and holds no lesson text.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tonelark {

// The stretch of learnOrder a group drill draws from: entries low + 1 to
// high, counted from 1; `label` follows "GROUP #" in its heading.
struct DrillRange {
  int low = 0;
  int high = 0;
  std::string label;
};

// One character of a lesson row. A prosign is held as its substitute
// character ("[" for BT) and leaves pattern and sound empty: TeachPair
// explains it with a ProsignNote instead. Patterns are shown with "." and
// "-".
struct LessonChar {
  std::string_view keyChar;
  std::string_view pattern;
  std::string_view sound;
};

// The two characters a teach or practice step works on.
struct LessonPair {
  LessonChar first;
  LessonChar second;
};

struct Lesson {
  std::string_view teachHeading;
  int teachEmptyLines;  // printed after the teach heading
  LessonPair pair;
  std::string_view practiceHeading;  // always followed by one empty line
  // The answer to the prompt after this pair is compared as typed, not
  // upper-cased, so only a capital "N" leaves there.
  bool answerAsTyped = false;
};

enum class MenuAction {
  kTeach,        // the lesson sequence from the teach step of `lesson`
  kPractice,     // the lesson sequence from the practice step of `lesson`
  kGroupDrill,   // the drill over the group's own range
  kPracticeAll,  // the drill over everything taught up to this group
  kExit,         // the main menu
};

struct MenuItem {
  std::string_view text;
  MenuAction action;
  int lesson = 0;  // index into the group's lessons, for kTeach and kPractice
};

// What Esc (choice 0) in a group's menu does.
enum class MenuEsc { kFirstTeach, kMenuAgain };

// Where "N" at a lesson prompt leads.
enum class LeaveTo { kTutorMenu, kMainMenu };

struct TutorGroup {
  std::string_view title;
  std::vector<MenuItem> items;
  std::vector<Lesson> lessons;
  MenuEsc esc;
  // Between two pairs, and after the last one (empty: no prompt and no drill,
  // straight back to the tutor menu).
  std::string_view nextPrompt;
  std::string_view closingPrompt;
  LeaveTo onN;
  DrillRange drill;
  std::optional<DrillRange> practiceAll;
  bool drillStartsWithEmptyLine = false;
  // The prosign lessons: the menu clears the screen once more after its list,
  // the steps run on below one another without clearing, and each prompt
  // follows the practised characters on their own line.
  bool stepsRunOn = false;
};

// Groups one to five (letters), six (digits), seven (punctuation) and eight
// (prosigns), in tutor-menu order.
const std::vector<TutorGroup>& TutorGroups();

// The two lines TeachPair shows for a prosign instead of pattern and sound
// word. `position` is 1 when it explains the pair's first character, 2 the
// second: each prosign is recognised only where its lesson puts it.
struct ProsignNote {
  std::string_view keyChar;
  int position;
  std::string_view patternLine;  // "BT is _..._": "_" is a dah
  std::string_view soundLine;
};

const std::vector<ProsignNote>& ProsignNotes();

// The note for `keyChar` at `position`, or nullptr when it has none there.
const ProsignNote* FindProsignNote(std::string_view keyChar, int position);

}  // namespace tonelark
