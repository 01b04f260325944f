// The lesson tables against the code table: every pattern and sound word a
// learner is shown, every menu item's lesson, every drill's range.
#include "tutor/lessons.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "engine/code_table.h"

namespace tonelark {
namespace {

// Checks the lesson data itself, without running the program. The tests walk the groups from
// TutorGroups() and hold their patterns, sound words, headings, menu items and drill ranges
// against CodeTables, the standard for patterns and teaching order. The fixture's helpers work out
// what a character should look and sound like, so a lesson entry and the code table must change
// together. Lists written out in full, such as the teach headings, also fix the order of the
// lessons.
class TutorLessonsTest : public ::testing::Test {
 protected:
  // The pattern of `keyChar` in dots and dashes, from the code table.
  std::string ShownPattern(std::string_view keyChar) const {
    const std::optional<int> entry = tables.FindCode(keyChar);
    EXPECT_TRUE(entry.has_value()) << keyChar;
    // An unknown character is reported by the check above but does not end the test, so the empty
    // optional must not be dereferenced here; the empty string then fails the caller's comparison
    // too.
    return entry ? DotsAndDashes(tables.codePatterns(*entry)) : "";
  }

  // Each element but the last as DI or DA, the last as DIT or DAH.
  static std::string SoundWord(const std::string& dots) {
    std::string word;
    for (std::size_t i = 0; i < dots.size(); ++i) {
      // For ".-" the first round adds "DI", the second "DA" and then "H", which gives "DIDAH". A
      // single "." is also the last element and becomes "DIT"; an empty pattern gives an empty
      // word.
      word += dots[i] == '.' ? "DI" : "DA";
      if (i + 1 == dots.size()) {
        word += dots[i] == '.' ? "T" : "H";
      }
    }
    return word;
  }

  static std::string Upper(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](char c) { return c >= 'a' && c <= 'z' ? c - 32 : c; });
    return out;
  }

  // What a lesson item's text names a character by: a prosign by its label.
  static std::string NameOf(std::string_view keyChar) {
    // An empty label means a character that stands for itself, so "E" is returned unchanged while
    // "[" becomes "BT".
    const std::string label(keyChar == "["   ? "BT"
                            : keyChar == "]" ? "SK"
                            : keyChar == ";" ? "AR"
                            : keyChar == "'" ? "KN"
                                             : "");
    return label.empty() ? std::string(keyChar) : label;
  }

  CodeTables tables;
};

TEST_F(TutorLessonsTest, EveryPatternShownAgreesWithTheCodeTableAndEverySoundWordWithIt) {
  // Counts the characters really compared. Entries without a pattern are skipped, so without the
  // total below, a table whose patterns were all empty would pass.
  int plain = 0;
  for (const TutorGroup& group : TutorGroups()) {
    for (const Lesson& lesson : group.lessons) {
      for (const LessonChar& c : {lesson.pair.first, lesson.pair.second}) {
        if (c.pattern.empty()) {
          continue;  // a prosign, explained by its note
        }
        ++plain;
        EXPECT_EQ(c.pattern, ShownPattern(c.keyChar)) << lesson.teachHeading;
        EXPECT_EQ(c.sound, SoundWord(std::string(c.pattern))) << lesson.teachHeading;
      }
    }
  }
  EXPECT_EQ(plain, 40);  // 26 letters, 10 digits, 4 punctuation marks
}

TEST_F(TutorLessonsTest, ProsignNotesAgreeWithTheCodeTable) {
  const std::vector<ProsignNote>& notes = ProsignNotes();
  ASSERT_EQ(notes.size(), 4u);
  for (const ProsignNote& note : notes) {
    const std::optional<int> entry = tables.FindCode(note.keyChar);
    ASSERT_TRUE(entry.has_value());
    EXPECT_GT(*entry, kLastPlainEntry);
    // "BT is _..._": the label, " is ", the pattern with "_" for a dah.
    const std::string label(ProsignLabel(*entry).substr(1, 2));
    const std::string line(note.patternLine);
    // The label's two letters and " is " make six characters, so the pattern begins at index 6.
    ASSERT_EQ(line.substr(0, 6), label + " is ") << line;
    std::string dots = line.substr(6);
    // Trailing blanks are part of the line as printed, not of the pattern, and would spoil the
    // comparison.
    while (!dots.empty() && dots.back() == ' ') {
      dots.pop_back();
    }
    // Notes draw a dah as "_" and the code table's text uses "-": "_..._" becomes "-...-", from
    // which SoundWord makes "DADIDIDIDAH".
    std::replace(dots.begin(), dots.end(), '_', '-');
    EXPECT_EQ(dots, ShownPattern(note.keyChar)) << line;
    // The notes differ in case, so the line is raised to capitals before it is compared.
    EXPECT_EQ(Upper(note.soundLine), "AND SOUNDS LIKE " + SoundWord(dots)) << note.soundLine;
  }
  // Each is recognised only where its lesson puts it.
  EXPECT_NE(FindProsignNote("[", 1), nullptr);
  EXPECT_EQ(FindProsignNote("[", 2), nullptr);
  EXPECT_NE(FindProsignNote("'", 2), nullptr);
  EXPECT_EQ(FindProsignNote("'", 1), nullptr);
  EXPECT_EQ(FindProsignNote("E", 1), nullptr);
}

TEST_F(TutorLessonsTest, TeachHeadingsAndTheirEmptyLines) {
  // The number is one less than the empty rows seen on the screen: "Teach:E & T" has 2 and shows
  // three empty rows before its first prompt. The pairs stand in teaching order, so a lesson
  // moved, added or dropped fails as well.
  const std::vector<std::pair<std::string, int>> expected = {
      {"Teach:E & T", 2},      {"Teach:I & M", 3},    {"Teach:N & A", 2},    {"Teach:S & O", 2},
      {"Teach:D & R", 3},      {"Teach:K & H", 2},    {"Teach:G & U", 2},    {"Teach:C & B", 2},
      {"Teach:W & Z", 2},      {"Teach:J & V", 2},    {"Teach:F & Y", 2},    {"Teach:P & X", 2},
      {"Teach:Q & L", 1},      {"Teach:0 & 1", 1},    {"Teach:2 & 3", 1},    {"Teach:4 & 5", 1},
      {"Teach:6 & 7", 1},      {"Teach:8 & 9", 1},    {"Teach: , and .", 1}, {"Teach: ? and /", 1},
      {"Teach: BT and AR", 1}, {"Teach:SK and KN", 1}};
  std::vector<std::pair<std::string, int>> actual;
  for (const TutorGroup& group : TutorGroups()) {
    for (const Lesson& lesson : group.lessons) {
      actual.emplace_back(lesson.teachHeading, lesson.teachEmptyLines);
      // The practice heading names the same pair.
      const std::string teach(lesson.teachHeading);
      const std::string practice(lesson.practiceHeading);
      EXPECT_EQ(practice.substr(0, 8), "Practice") << practice;
      EXPECT_EQ(teach.substr(0, 5), "Teach") << teach;
    }
  }
  EXPECT_EQ(actual, expected);
  EXPECT_EQ(TutorGroups()[7].lessons[0].practiceHeading, "Practice:BT and AR");
  EXPECT_EQ(TutorGroups()[7].lessons[1].practiceHeading, "Practice:SK and KN");
}

TEST_F(TutorLessonsTest, LessonItemsNameTheirPairAndTheMenusEndAsTheyShould) {
  for (const TutorGroup& group : TutorGroups()) {
    int drills = 0;
    int practice_all = 0;
    // Sets, so that two items for the same lesson count once and cannot make up for a lesson that
    // has no item.
    std::set<int> taught;
    std::set<int> practised;
    for (const MenuItem& item : group.items) {
      const std::string text(item.text);
      switch (item.action) {
        case MenuAction::kTeach:
        case MenuAction::kPractice: {
          // These two must stop the test, because the number is used as an index just below.
          ASSERT_GE(item.lesson, 0);
          ASSERT_LT(item.lesson, static_cast<int>(group.lessons.size())) << text;
          const Lesson& lesson = group.lessons[static_cast<std::size_t>(item.lesson)];
          const std::string first = NameOf(lesson.pair.first.keyChar);
          const std::string second = NameOf(lesson.pair.second.keyChar);
          // The text holds the pair in brackets, as in "(S & O)": the first name follows the
          // bracket and the second precedes the closing one.
          EXPECT_NE(text.find("(" + first + " "), std::string::npos) << text;
          EXPECT_NE(text.find(" " + second + ")"), std::string::npos) << text;
          // Compares two truth values, so a "Teach" text on a practice item fails just like a
          // practice text on a teach item.
          EXPECT_EQ(text.substr(0, 5) == "Teach", item.action == MenuAction::kTeach) << text;
          (item.action == MenuAction::kTeach ? taught : practised).insert(item.lesson);
          break;
        }
        case MenuAction::kGroupDrill:
          ++drills;
          break;
        case MenuAction::kPracticeAll:
          ++practice_all;
          EXPECT_EQ(text, "Practice all");
          break;
        case MenuAction::kExit:
          // Compares addresses, which works because the loop variable is a reference into
          // group.items: an exit item has to be the last one.
          EXPECT_EQ(&item, &group.items.back()) << group.title;
          EXPECT_EQ(text, "EXIT TO MAIN MENU");
          break;
      }
    }
    EXPECT_EQ(drills, 1) << group.title;
    EXPECT_EQ(practice_all, group.practiceAll ? 1 : 0) << group.title;
    // Each lesson number was checked to be within range, so a set as large as the lesson list
    // means that no lesson lacks its item.
    EXPECT_EQ(taught.size(), group.lessons.size()) << group.title;
    EXPECT_EQ(practised.size(), group.lessons.size()) << group.title;
  }
}

TEST_F(TutorLessonsTest, EachGroupDrillDrawsExactlyTheCharactersItsLessonsTeach) {
  int last_high = 0;
  for (const TutorGroup& group : TutorGroups()) {
    std::set<std::string> taught;
    for (const Lesson& lesson : group.lessons) {
      taught.emplace(lesson.pair.first.keyChar);
      taught.emplace(lesson.pair.second.keyChar);
    }
    std::set<std::string> drawn;
    // A range leaves out its low end and includes its high end: low 6 and high 10 draw entries 7
    // to 10.
    for (int i = group.drill.low + 1; i <= group.drill.high; ++i) {
      drawn.emplace(tables.learnOrder(i));
    }
    EXPECT_EQ(drawn, taught) << group.title;
    // The groups follow each other along the teaching order.
    EXPECT_EQ(group.drill.low, last_high) << group.title;
    // Each group must start where the one before it stopped. With the first low at 0 and the last
    // high at kLastSignEntry, the groups cover the teaching order without a hole or an overlap.
    last_high = group.drill.high;
    if (group.practiceAll) {
      EXPECT_EQ(group.practiceAll->low, 0) << group.title;
      EXPECT_EQ(group.practiceAll->high, group.drill.high) << group.title;
    }
  }
  EXPECT_EQ(last_high, kLastSignEntry);
}

}  // namespace
}  // namespace tonelark
