/*
 * Builds the tutor's teaching tables once, on first use, and hands out read-only references to
 * them. RunTutor picks a group by its place in the table; GroupRun then lets that group's fields
 * decide the menu, the lesson steps, the prompts, the way out and the drill. The characters taught
 * and the drill ranges are tied together only by position: a range counts entries of learnOrder,
 * so lessons, ranges and that order must change together. Prosigns take a second path, in which
 * the lesson row holds only a substitute character and its text is looked up by character and
 * place in the pair.
 */
#include "tutor/lessons.h"

namespace tonelark {

namespace {

using enum MenuAction;

// Shared by the first seven groups. Only the answer "N" leaves; anything else, an empty line
// included, goes on to the next lesson.
constexpr std::string_view kNextLesson = "Press enter for next lesson or enter <N> to exit";

// One row per lesson: teach heading, its empty lines, each character with its
// pattern and sound word, practice heading.
// clang-format off
std::vector<TutorGroup> BuildGroups() {
  // The order of the groups is part of the contract: tutor-menu choice n opens element n - 1. The
  // same holds inside a group, where choice n runs items[n - 1], and an item's lesson number
  // indexes lessons without a range check, so a row added or removed means renumbering the items
  // after it.
  std::vector<TutorGroup> groups;

  // With kFirstTeach, Esc in the menu is turned into choice 1, so the first item has to be the
  // teach step of lesson 0. The range {0, 6} excludes its low end and draws entries 1 to 6, as
  // many as the three pairs have characters. There is no practiceAll, so the menu must not offer
  // kPracticeAll: GroupMenu dereferences the range without testing it.
  groups.push_back(TutorGroup{
      .title = "Group One Practice",
      .items = {{"Teach        (E & T)", kTeach, 0},
                {"Practice     (E & T)", kPractice, 0},
                {"Teach        (I & M)", kTeach, 1},
                {"Practice     (I & M)", kPractice, 1},
                {"Teach        (N & A)", kTeach, 2},
                {"Practice     (N & A)", kPractice, 2},
                {"Group One", kGroupDrill},
                {"EXIT TO MAIN MENU", kExit}},
      .lessons = {{"Teach:E & T", 2, {{"E", ".", "DIT"}, {"T", "-", "DAH"}}, "Practice:E & T"},
                  {"Teach:I & M", 3, {{"I", "..", "DIDIT"}, {"M", "--", "DADAH"}}, "Practice:I & M"},
                  {"Teach:N & A", 2, {{"N", "-.", "DADIT"}, {"A", ".-", "DIDAH"}}, "Practice:N & A"}},
      .esc = MenuEsc::kFirstTeach,
      .nextPrompt = kNextLesson,
      .closingPrompt = "Press enter to practice group one or enter <N> to exit",
      .onN = LeaveTo::kTutorMenu,
      .drill = {0, 6, "1"},
      .practiceAll = std::nullopt,
  });

  // Each group's drill starts where the one before ended: 6 here is the high end of group one, so
  // entries 7 to 10 are drawn. Where practiceAll is set, it runs from 0 to the same high end as
  // the drill, here entries 1 to 10.
  groups.push_back(TutorGroup{
      .title = "Group Two",
      .items = {{"Teach       (S & O)", kTeach, 0},
                {"Practice    (S & O)", kPractice, 0},
                {"Teach       (D & R)", kTeach, 1},
                {"Practice    (D & R)", kPractice, 1},
                {"Practice Group Two", kGroupDrill},
                {"Practice all", kPracticeAll},
                {"EXIT TO MAIN MENU", kExit}},
      .lessons = {{"Teach:S & O", 2, {{"S", "...", "DIDIDIT"}, {"O", "---", "DADADAH"}}, "Practice:S & O"},
                  {"Teach:D & R", 3, {{"D", "-..", "DADIDIT"}, {"R", ".-.", "DIDADIT"}}, "Practice:D & R"}},
      .esc = MenuEsc::kFirstTeach,
      .nextPrompt = kNextLesson,
      .closingPrompt = "Press enter to practice group two or enter <N> to exit",
      .onN = LeaveTo::kTutorMenu,
      .drill = {6, 10, "2"},
      .practiceAll = DrillRange{0, 10, "1 & 2"},
  });

  // kMenuAgain makes Esc show this group's menu again instead of starting the first lesson.
  groups.push_back(TutorGroup{
      .title = "Group Three",
      .items = {{"Teach       (K & H)", kTeach, 0},
                {"Practice    (K & H)", kPractice, 0},
                {"Teach       (G & U)", kTeach, 1},
                {"Practice    (G & U)", kPractice, 1},
                {"Teach       (C & B)", kTeach, 2},
                {"Practice    (C & B)", kPractice, 2},
                {"Practice Group Three", kGroupDrill},
                {"Practice all", kPracticeAll},
                {"EXIT TO MAIN MENU", kExit}},
      .lessons =
          {{"Teach:K & H", 2, {{"K", "-.-", "DADIDAH"}, {"H", "....", "DIDIDIDIT"}}, "Practice:K & H"},
           {"Teach:G & U", 2, {{"G", "--.", "DADADIT"}, {"U", "..-", "DIDIDAH"}}, "Practice:G & U"},
           {"Teach:C & B", 2, {{"C", "-.-.", "DADIDADIT"}, {"B", "-...", "DADIDIDIT"}}, "Practice:C & B"}},
      .esc = MenuEsc::kMenuAgain,
      .nextPrompt = kNextLesson,
      .closingPrompt = "Press enter to practice group three or enter <N> to exit",
      .onN = LeaveTo::kTutorMenu,
      .drill = {10, 16, "3"},
      .practiceAll = DrillRange{0, 16, "1-3"},
  });

  // A practice item skips the teach step only for the lesson it starts with. Choice 2 here
  // practises W and Z, and the next lesson, J and V, is then taught before it is practised.
  groups.push_back(TutorGroup{
      .title = "Group Four",
      .items = {{"Teach       (W & Z)", kTeach, 0},
                {"Practice    (W & Z)", kPractice, 0},
                {"Teach       (J & V)", kTeach, 1},
                {"Practice    (J & V)", kPractice, 1},
                {"Practice Group Four", kGroupDrill},
                {"Practice all", kPracticeAll},
                {"EXIT TO MAIN MENU", kExit}},
      .lessons =
          {{"Teach:W & Z", 2, {{"W", ".--", "DIDADAH"}, {"Z", "--..", "DADADIDIT"}}, "Practice:W & Z"},
           {"Teach:J & V", 2, {{"J", ".---", "DIDADADAH"}, {"V", "...-", "DIDIDIDAH"}}, "Practice:J & V"}},
      .esc = MenuEsc::kFirstTeach,
      .nextPrompt = kNextLesson,
      .closingPrompt = "Press enter to practice group four or enter <N> to exit",
      .onN = LeaveTo::kTutorMenu,
      .drill = {16, 20, "4"},
      .practiceAll = DrillRange{0, 20, "1-4"},
  });

  // The label is pasted behind "GROUP #", so practising all shows "GROUP #ALL LETTERS". For the
  // drill {20, 26}, DrawEntry scales to 0 to 26 and draws again until it gets 21 to 26.
  groups.push_back(TutorGroup{
      .title = "Group Five",
      .items = {{"Teach       (F & Y)", kTeach, 0},
                {"Practice    (F & Y)", kPractice, 0},
                {"Teach       (P & X)", kTeach, 1},
                {"Practice    (P & X)", kPractice, 1},
                {"Teach       (Q & L)", kTeach, 2},
                {"Practice    (Q & L)", kPractice, 2},
                {"Practice Group Five", kGroupDrill},
                {"Practice all", kPracticeAll},
                {"EXIT TO MAIN MENU", kExit}},
      .lessons =
          {{"Teach:F & Y", 2, {{"F", "..-.", "DIDIDADIT"}, {"Y", "-.--", "DADIDADAH"}}, "Practice:F & Y"},
           {"Teach:P & X", 2, {{"P", ".--.", "DIDADADIT"}, {"X", "-..-", "DADIDIDAH"}}, "Practice:P & X"},
           {"Teach:Q & L", 1, {{"Q", "--.-", "DADADIDAH"}, {"L", ".-..", "DIDADIDIT"}}, "Practice:Q & L"}},
      .esc = MenuEsc::kMenuAgain,
      .nextPrompt = kNextLesson,
      .closingPrompt = "Press enter to practice group five or enter <N> to exit",
      .onN = LeaveTo::kTutorMenu,
      .drill = {20, 26, "5"},
      .practiceAll = DrillRange{0, 26, "ALL LETTERS"},
  });

  // The empty closingPrompt ends the lessons after 8 and 9 by returning to the tutor menu, so the
  // drill is reached only through its own menu item. The trailing true on the 4 and 5 lesson sets
  // answerAsTyped: a small "n" there goes on to 6 and 7, while the other lessons accept it as "N".
  groups.push_back(TutorGroup{
      .title = "Numbers",
      .items = {{"Teach       (0 & 1)", kTeach, 0},
                {"Practice    (0 & 1)", kPractice, 0},
                {"Teach       (2 & 3)", kTeach, 1},
                {"Practice    (2 & 3) ", kPractice, 1},
                {"Teach       (4 & 5)", kTeach, 2},
                {"Practice    (4 & 5)", kPractice, 2},
                {"Teach       (6 & 7)", kTeach, 3},
                {"Practice    (6 & 7)", kPractice, 3},
                {"Teach       (8 & 9)", kTeach, 4},
                {"Practice    (8 & 9)", kPractice, 4},
                {"Practice All Numbers", kGroupDrill},
                {"EXIT TO MAIN MENU", kExit}},
      .lessons = {{"Teach:0 & 1", 1, {{"0", "-----", "DADADADADAH"}, {"1", ".----", "DIDADADADAH"}},
                   "Practice:0 & 1"},
                  {"Teach:2 & 3", 1, {{"2", "..---", "DIDIDADADAH"}, {"3", "...--", "DIDIDIDADAH"}},
                   "Practice:2 & 3"},
                  {"Teach:4 & 5", 1, {{"4", "....-", "DIDIDIDIDAH"}, {"5", ".....", "DIDIDIDIDIT"}},
                   "Practice:4 & 5", true},
                  {"Teach:6 & 7", 1, {{"6", "-....", "DADIDIDIDIT"}, {"7", "--...", "DADADIDIDIT"}},
                   "Practice:6 & 7"},
                  {"Teach:8 & 9", 1, {{"8", "---..", "DADADADIDIT"}, {"9", "----.", "DADADADADIT"}},
                   "Practice:8 & 9"}},
      .esc = MenuEsc::kFirstTeach,
      .nextPrompt = kNextLesson,
      .closingPrompt = {},
      .onN = LeaveTo::kTutorMenu,
      .drill = {26, 36, "NUMBERS"},
      .practiceAll = std::nullopt,
      .drillStartsWithEmptyLine = true,
  });

  // The range {36, 40} draws entries 37 to 40, the four signs of the two lessons.
  groups.push_back(TutorGroup{
      .title = "Punctuation",
      .items = {{"Teach       (, .)", kTeach, 0},
                {"Practice    (, .)", kPractice, 0},
                {"Teach       (? /)", kTeach, 1},
                {"Practice    (? /)", kPractice, 1},
                {"Practice punctuation", kGroupDrill},
                {"Practice all", kPracticeAll},
                {"EXIT TO MAIN MENU", kExit}},
      .lessons = {{"Teach: , and .", 1, {{",", "--..--", "DADADIDIDADAH"}, {".", ".-.-.-", "DIDADIDADIDAH"}},
                   "Practice: , and ."},
                  {"Teach: ? and /", 1, {{"?", "..--..", "DIDIDADADIDIT"}, {"/", "-..-.", "DADIDIDADIT"}},
                   "Practice: ? and /"}},
      .esc = MenuEsc::kFirstTeach,
      .nextPrompt = kNextLesson,
      .closingPrompt = "Press enter to practice punctuation or enter <N> to exit",
      .onN = LeaveTo::kTutorMenu,
      .drill = {36, 40, "PUNCTUATION"},
      .practiceAll = DrillRange{0, 40, "ALL GROUPS"},
  });

  // Pattern and sound stay empty because Explain prints a ProsignNote instead. That works only
  // while each character keeps its place in the pair: "[" and "]" first, ";" and "'" second.
  // Swapping a pair without changing the notes would print the empty fields. "N" leads to the main
  // menu here, not the tutor menu.
  groups.push_back(TutorGroup{
      .title = "Prosigns",
      .items = {{"Teach       (BT  AR)", kTeach, 0},
                {"Practice    (BT  AR)", kPractice, 0},
                {"Teach       (SK  KN)", kTeach, 1},
                {"Practice    (SK  KN)", kPractice, 1},
                {"Practice prosigns", kGroupDrill},
                {"EXIT TO MAIN MENU", kExit}},
      .lessons = {{"Teach: BT and AR", 1, {{"[", {}, {}}, {";", {}, {}}}, "Practice:BT and AR"},
                  {"Teach:SK and KN", 1, {{"]", {}, {}}, {"'", {}, {}}}, "Practice:SK and KN"}},
      .esc = MenuEsc::kFirstTeach,
      .nextPrompt = "Press enter for next lesson or <N> to exot",
      .closingPrompt = "Press enter to practice prosigns or enter <N> TO EXIT",
      .onN = LeaveTo::kMainMenu,
      .drill = {40, 44, "PROSIGN$"},
      .practiceAll = std::nullopt,
      .stepsRunOn = true,
  });

  return groups;
}
// clang-format on

}  // namespace

// The table is built on the first call and lives until the program ends, so callers may keep
// references into it, as GroupRun does with its group. The string views in it point at string
// literals and stay valid as well.
const std::vector<TutorGroup>& TutorGroups() {
  static const std::vector<TutorGroup> groups = BuildGroups();
  return groups;
}
// clang-format on

const std::vector<ProsignNote>& ProsignNotes() {
  // Each position must match the character's place in its lesson pair, counted from 1.
  static const std::vector<ProsignNote> notes = {
      {"[", 1, "BT is _..._", "AND SOUNDS LIKE DADIDIDIDAH"},
      {"]", 1, "SK is ..._._", "AND SOUNDS LIKE DIDIDIDADIDAH"},
      {";", 2, "AR is .-.-. ", "and sounds like didadidadit"},
      {"'", 2, "KN is _.__.", "and sounds like dadidadadit"},
  };
  return notes;
}

// Searches the few notes in order and needs both character and position to match: "[" at 1 finds
// the BT note, "[" at 2 finds nothing. The pointer refers to the static table; the caller must not
// free it.
const ProsignNote* FindProsignNote(std::string_view keyChar, int position) {
  for (const ProsignNote& note : ProsignNotes()) {
    if (note.keyChar == keyChar && note.position == position) {
      return &note;
    }
  }
  // The normal result for letters, digits and punctuation; Explain then prints the lesson's own
  // pattern and sound word.
  return nullptr;
}

}  // namespace tonelark
