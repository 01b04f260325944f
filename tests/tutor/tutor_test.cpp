// The tutor driven as a learner drives it: from the main menu into the tutor
// menu, the group menus, the teach and practice steps and the drills.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <functional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "app/modes.h"
#include "tests/support/morse_reader.h"
#include "tests/support/program_test.h"
#include "tutor/group_drill.h"
#include "tutor/lessons.h"
#include "tutor/tutor_menu.h"

namespace tonelark {
namespace {

using key::kDown;
using key::kEnter;
using key::kEsc;

// Serves both as the index into program->modes and as the place of the tutor in the main menu's
// list, so the two have to stay in step.
constexpr int kTutorItem = 3;

// For n of 0 the result is empty, which is what lets Item(1) press Enter alone on the bar's first
// position.
std::string Down(int n) {
  std::string keys;
  for (int i = 0; i < n; ++i) {
    keys += kDown;
  }
  return keys;
}

// Takes item `n` (from 1) of a list whose bar stands on item 1.
std::string Item(int n) { return Down(n - 1) + kEnter; }

// Main menu to tutor-menu item `group` (1-9).
std::string Tutor(int group) { return Item(kTutorItem) + Item(group); }

// Builds expected keyings and scripts alike; Repeat("E", 9) is the nine keyings of one teach line.
std::string Repeat(const std::string& text, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) {
    out += text;
  }
  return out;
}

// Tests queue a script of keys, run the menu until it returns, and then read the screen and the
// speaker's timeline. Keys that must fall at a certain moment of the keying go through When and
// TypeWhen, which poll a condition on the virtual clock while the program runs.
class TutorTest : public ProgramTest {
 protected:
  // Shares the path of the table-driven cases, so the first case of a test and a later one begin
  // in the same state.
  TutorTest() { Restart(); }

  // A fresh program on the same simulated PC, for table-driven cases.
  void Restart() {
    // A snapshot left by the last case would otherwise be what Row and the other screen checks
    // read, in place of the new program's screen.
    snapshot.reset();
    speaker.ClearTimeline();
    // Alarms of unfinished watches may still be waiting on the clock, which outlives the program.
    // Marking the watches done makes those alarms return without acting or setting another;
    // erasing the watches would leave the alarms with dangling pointers.
    for (Watch& watch : watches_) {
      watch.done = true;
    }
    // Only the program is replaced. The PC with its clock, disk and speaker carries on, so virtual
    // time does not go back to zero between cases.
    program = std::make_unique<Program>(*pc);
    RunStartUp();
    program->modes[kTutorItem] = MenuMode(kTutorItem);
    // Made after the program is replaced, because it decodes with the new program's tables. A new
    // reader also forgets the characters of the last case.
    live_ = std::make_unique<MorseReader>(program->tables);
    // Must go back to zero together with the cleared timeline, or Live would skip the first events
    // of the new run.
    scanned_ = 0;
  }

  // The characters keyed.
  std::string Keyed() const { return Decode(1e9).Text(); }
  // How many characters had begun by `until_s`.
  int KeyedBy(double until_s) const { return Decode(until_s).count(); }
  // The elements keyed, in order.
  std::vector<ToneEvent> Elements() const { return Decode(1e9).elements(); }

  // Uses a reader of its own, so it can be called repeatedly and leaves the live reading alone.
  // Callers that want the whole run pass 1e9 seconds, far beyond the end of any script here.
  MorseReader Decode(double until_s) const {
    MorseReader reader(program->tables);
    for (const ToneEvent& e : speaker.timeline()) {
      // Goes by the start of the event: a tone that began by until_s counts in full even if it
      // ends later, so a character being keyed at that moment is included.
      if (e.start_s <= until_s) {
        reader.Feed(e);
      }
    }
    return reader;
  }

  // The keying so far, read as the run goes (for watches).
  const MorseReader& Live() {
    const auto& t = speaker.timeline();
    // Feeds only the events added since the last call, which matters because watches may ask every
    // millisecond of virtual time. This relies on the timeline just growing; clearing it has to go
    // with resetting scanned_.
    for (; scanned_ < t.size(); ++scanned_) {
      live_->Feed(t[scanned_]);
    }
    return *live_;
  }
  int LiveChars() { return Live().count(); }
  // Elements are the single dits and dahs, a finer measure than characters: E adds one, D adds
  // three. The teach tests on E and T can use it as a character count, since both have one
  // element.
  int LiveElements() { return static_cast<int>(Live().elements().size()); }
  // When the last element heard so far ended.
  double LastElementEnd() { return Live().elements().empty() ? -1 : Live().elements().back().end_s(); }

  // Runs `act` once `when` holds, looking every `every_s` of virtual time.
  void When(std::function<bool()> when, std::function<void()> act, double every_s = 0.001) {
    // The watch goes into the deque before its address is taken, and adding to the end of a deque
    // leaves references to earlier elements valid. Pointers held by alarms therefore survive
    // further calls.
    watches_.push_back(Watch{std::move(when), std::move(act), every_s, false});
    Look(&watches_.back(), clock.Now());
  }
  // Notes the virtual time just before typing, so that a test can compare typed_at with the start
  // of the tones that follow.
  void TypeWhen(std::function<bool()> when, const std::string& script) {
    When(std::move(when), [this, script] {
      typed_at = clock.Now();
      keys.Type(script);
    });
  }

  // The first row that starts with `text`; 0 when none does.
  int RowStarting(const std::string& text) const {
    // Rows count from 1 as on the PC's screen, which leaves 0 free to mean that nothing was found.
    for (int row = 1; row <= Screen::kRows; ++row) {
      if (Row(row).rfind(text, 0) == 0) {
        return row;
      }
    }
    return 0;
  }
  // Looks at the untrimmed row and accepts the text at any column, as menus are indented. Passing
  // `from` keeps a match higher up, such as in a title, from being taken for a list item.
  int RowContaining(const std::string& text, int from = 1) const {
    for (int row = from; row <= Screen::kRows; ++row) {
      if (view().RowText(row).find(text) != std::string::npos) {
        return row;
      }
    }
    return 0;
  }
  bool Shows(const std::string& text) const { return ScreenDump().find(text) != std::string::npos; }
  bool ShowsMainMenu() const { return Shows("Tonelark 3.01 - MAIN MENU"); }
  bool ShowsTutorMenu() const { return Shows("Tonelark 3.01 - Tutor mode"); }

  // Stays at -1 until a TypeWhen has fired, so a test can tell that its key was really pressed.
  // Restart does not reset it.
  double typed_at = -1;

 private:
  // One pending condition with its action. `done` ends it in two ways: by Look when the condition
  // has held, so the action runs at most once, or by Restart when the case is over.
  struct Watch {
    std::function<bool()> when;
    std::function<void()> act;
    double every_s;
    bool done;
  };
  // Sets a single alarm, which sets the next one itself while the condition fails. The checks thus
  // run in the middle of the program's own waits, as virtual time passes, and not between calls of
  // the test.
  void Look(Watch* watch, double at_s) {
    clock.At(at_s, [this, watch] {
      // Returning here sets no further alarm, which ends the chain of a watch that Restart has
      // closed.
      if (watch->done) {
        return;
      }
      if (watch->when()) {
        watch->done = true;
        watch->act();
      } else {
        // Counts from the present moment, so the condition is noticed at most about every_s late.
        // With the default of 1 ms this fits the 3 ms tolerance that the timing checks allow.
        Look(watch, clock.Now() + watch->every_s);
      }
    });
  }

  // Never shrinks: the clock's alarms point into it. A restart ends them.
  std::deque<Watch> watches_;
  std::unique_ptr<MorseReader> live_;
  // Index of the first timeline event that live_ has not been fed.
  std::size_t scanned_ = 0;
};

// ---------------------------------------------------------------- menus

TEST_F(TutorTest, TutorMenuListsTheEightGroupsOnBlue) {
  // The script holds no key for the tutor menu itself, so it runs out there and the menu is what
  // remains on the screen.
  keys.Answer(Item(kTutorItem));
  EXPECT_FALSE(RunMenu());
  const std::vector<std::string> items = {
      "First Group      (E,T,I,M,N,A)", "Second Group     (S,O,D,R)",     "Third Group      (K,H,G,U,C,B)",
      "Fourth Group     (W,J,Z,V)",     "Fifth Group      (F,Y,P,X,Q,L)", "Sixth group      (0 thru 9)",
      "Seventh Group    (, ? / .)",     "Eigth Group      (BT SK AR KN)", "EXIT TO MAIN MENU"};
  const int first = RowContaining(items[0]);
  ASSERT_NE(first, 0) << ScreenDump();
  // Requires the items on consecutive rows, counted from wherever the first one stands, so the
  // test does not fix the list's place on the screen.
  for (std::size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(RowContaining(items[i]), first + static_cast<int>(i)) << items[i] << "\n" << ScreenDump();
  }
  // find counts columns from 0 and AttrAt from 1, hence the + 1.
  EXPECT_EQ(AttrAt(first, static_cast<int>(view().RowText(first).find("First")) + 1), 0x70);
  EXPECT_TRUE(ShowsTutorMenu()) << ScreenDump();
  // Opposite corners of the screen are checked to show that the colour fills it and not just the
  // text.
  EXPECT_EQ(AttrAt(1, 1), 0x1E);
  EXPECT_EQ(AttrAt(25, 80), 0x1E);
}

TEST_F(TutorTest, EscInTheTutorMenuTicksAndShowsItAgainThenExitLeaves) {
  keys.Answer(Item(kTutorItem) + kEsc + Item(9));
  EXPECT_FALSE(RunMenu());
  EXPECT_TRUE(ShowsMainMenu()) << ScreenDump();
  // After the tutor list: its sweep down, the tick, the same list again (no
  // sweep up), its sweep down, then the main menu's sweep up.
  std::vector<int> hz;
  const auto& t = speaker.timeline();
  std::size_t tick = 0;
  // The length test tells the tick from a sweep step, which lasts 0.12 ticks and may pass the same
  // pitch. The loop runs on to the end, so the last such tone is kept.
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i].hz == 1300 && t[i].ticks > 0.5) {
      tick = i;
    }
  }
  // The index is unsigned: with fewer than 18 tones before the tick, tick - 18 would wrap round to
  // a huge number.
  ASSERT_GT(tick, 18u);
  // Takes 55 tones from 18 before the tick: a sweep down of 18, the tick, another sweep down and
  // the sweep up. A sweep up straight after the tick would shift the rest and fail the comparison.
  for (std::size_t i = tick - 18; i < t.size() && hz.size() < 18 + 1 + 18 + 18; ++i) {
    hz.push_back(t[i].hz);
  }
  std::vector<int> expected = SweepDownHz();
  expected.push_back(1300);
  for (const std::vector<int>& more : {SweepDownHz(), SweepUpHz()}) {
    expected.insert(expected.end(), more.begin(), more.end());
  }
  EXPECT_EQ(hz, expected);
}

TEST_F(TutorTest, EveryGroupMenuShowsItsTitleAndItems) {
  const std::vector<TutorGroup>& groups = TutorGroups();
  // The groups are numbered from 1 as in the menu but stored from 0, hence the g - 1 below. Each
  // one is opened by a fresh program, so no menu inherits a screen from the one before.
  for (int g = 1; g <= 8; ++g) {
    Restart();
    keys.Answer(Tutor(g));
    EXPECT_FALSE(RunMenu());
    const TutorGroup& group = groups[static_cast<std::size_t>(g - 1)];
    EXPECT_TRUE(Shows(std::string(group.title))) << group.title << "\n" << ScreenDump();
    EXPECT_FALSE(ShowsTutorMenu()) << group.title;
    const int first = RowContaining(std::string(group.items[0].text));
    ASSERT_NE(first, 0) << group.title << "\n" << ScreenDump();
    // The search starts at the first item's row, so a title above the list that holds the same
    // words cannot be matched by mistake.
    for (std::size_t i = 0; i < group.items.size(); ++i) {
      EXPECT_EQ(RowContaining(std::string(group.items[i].text), first), first + static_cast<int>(i))
          << group.title << ": " << group.items[i].text << "\n"
          << ScreenDump();
    }
    // The bar on item 1.
    const int col = static_cast<int>(view().RowText(first).find(std::string(group.items[0].text))) + 1;
    EXPECT_EQ(AttrAt(first, col), 0x70) << group.title;
    // The second row is checked too, as a list drawn wholly in the bar's colour would pass the
    // check of item 1 alone.
    EXPECT_EQ(AttrAt(first + 1, col), 0x0F) << group.title;
  }
}

TEST_F(TutorTest, EscInAGroupMenuStartsItsFirstTeachStepOrShowsTheMenuAgain) {
  struct Case {
    int group;
    const char* first_teach;  // nullptr: the menu again
  } cases[] = {{1, "Teach:E & T"}, {2, "Teach:S & O"}, {3, nullptr},          {4, "Teach:W & Z"},
               {5, nullptr},       {6, "Teach:0 & 1"}, {7, "Teach: , and ."}, {8, "Teach: BT and AR"}};
  // Esc goes in straight after the group menu opens, without moving the bar. Where a teach step
  // follows, the script is empty by then and the run stops at that step's first prompt.
  for (const Case& c : cases) {
    Restart();
    keys.Answer(Tutor(c.group) + kEsc);
    EXPECT_FALSE(RunMenu());
    const std::string title(TutorGroups()[static_cast<std::size_t>(c.group - 1)].title);
    if (c.first_teach != nullptr) {
      EXPECT_EQ(Row(1), c.first_teach) << ScreenDump();
      EXPECT_TRUE(Shows("PRESS ENTER TO BEGIN -- press <ESC> for menu? ")) << ScreenDump();
    } else {
      // Shown afresh: a second sweep up after the first list's sweep down.
      EXPECT_TRUE(Shows(title)) << ScreenDump();
      const auto& t = speaker.timeline();
      // Keeps the unsigned t.size() - 36 from wrapping; 36 is one sweep down and one sweep up of
      // 18 tones each.
      ASSERT_GE(t.size(), 36u);
      std::vector<int> last;
      for (std::size_t i = t.size() - 36; i < t.size(); ++i) {
        last.push_back(t[i].hz);
      }
      std::vector<int> expected = SweepDownHz();
      const std::vector<int> up = SweepUpHz();
      expected.insert(expected.end(), up.begin(), up.end());
      EXPECT_EQ(last, expected) << title;
    }
  }
}

TEST_F(TutorTest, ExitToMainMenuFromAGroupMenu) {
  // Item 7 is the exit in Group Two's list, below its four lesson steps and two drills.
  keys.Answer(Tutor(2) + Item(7));
  EXPECT_FALSE(RunMenu());
  EXPECT_TRUE(ShowsMainMenu()) << ScreenDump();
  // The menu sweeps are in the timeline too, but the reader does not count them as characters, so
  // an empty text means that nothing was keyed.
  EXPECT_TRUE(Keyed().empty());
}

// ---------------------------------------------------------------- teach

TEST_F(TutorTest, TeachScreenOfALetterPair) {
  // Begin, begin the second character, then the script ends at the question.
  keys.Answer(Tutor(1) + Item(1) + kEnter + kEnter);
  EXPECT_FALSE(RunMenu());
  const std::vector<std::string> expected = {"Teach:E & T",
                                             "",
                                             "",
                                             "",
                                             "PRESS ENTER TO BEGIN -- press <ESC> for menu?",
                                             "",
                                             "E IS .",
                                             "AND SOUNDS LIKE DIT",
                                             "",
                                             "EEEEEEEEE",
                                             "",
                                             "PRESS ENTER TO BEGIN?",
                                             "",
                                             "T IS -",
                                             "AND SOUNDS LIKE DAH",
                                             "",
                                             "TTTTTTTTT",
                                             "LISTEN TO CHARACTERS AGAIN? <Y> OR <N>?",
                                             ""};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(Row(static_cast<int>(i) + 1), expected[i]) << "row " << i + 1 << "\n" << ScreenDump();
  }
  EXPECT_EQ(AttrAt(1, 1), 0x1E);  // the heading in the tutor menu's colours
  EXPECT_EQ(AttrAt(7, 1), 0x1F);  // the lesson's 15 on 1
  EXPECT_EQ(AttrAt(10, 9), 0x1F);
  // Both characters are keyed nine times, matching the nine echoes on rows 10 and 17.
  EXPECT_EQ(Keyed(), Repeat("E", 9) + Repeat("T", 9));
}

TEST_F(TutorTest, TeachScreenOfAProsignPair) {
  keys.Answer(Tutor(8) + Item(1) + kEnter + kEnter);
  EXPECT_FALSE(RunMenu());
  const std::vector<std::string> expected = {"Teach: BT and AR",
                                             "",
                                             "",
                                             "PRESS ENTER TO BEGIN -- press <ESC> for menu? ",
                                             "",
                                             "BT is _..._",
                                             "AND SOUNDS LIKE DADIDIDIDAH",
                                             Repeat(" BT ", 9),
                                             "",
                                             "PRESS ENTER TO BEGIN? ",
                                             "",
                                             "AR is .-.-. ",
                                             "and sounds like didadidadit",
                                             Repeat(" AR ", 9),
                                             "LISTEN TO CHARACTERS AGAIN? <Y> OR <N>? "};
  // Compares untrimmed rows, because several of these lines end in blanks that Row would drop. The
  // first check covers the expected text with its blanks, the second that nothing but blanks
  // stands to the right of it.
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const std::string raw = view().RowText(static_cast<int>(i) + 1);
    EXPECT_EQ(raw.substr(0, expected[i].size()), expected[i]) << "row " << i + 1 << "\n" << ScreenDump();
    EXPECT_EQ(raw.find_first_not_of(' ', expected[i].size()), std::string::npos) << "row " << i + 1;
  }
  // A prosign is one character to the sender: BT is keyed as "[" and AR as ";", although the
  // screen shows a label four columns wide.
  EXPECT_EQ(Keyed(), Repeat("[", 9) + Repeat(";", 9));
}

// Builds the expected screen row by row from the lesson table, so a lesson added to a group is
// covered without a change here. What it cannot notice is a mistake in the table itself, as screen
// and expectation would then agree.
TEST_F(TutorTest, EveryTeachStepShowsItsPairAsTheTableGivesIt) {
  const std::vector<TutorGroup>& groups = TutorGroups();
  for (std::size_t g = 0; g < groups.size(); ++g) {
    const TutorGroup& group = groups[g];
    for (std::size_t i = 0; i < group.items.size(); ++i) {
      const MenuItem& item = group.items[i];
      if (item.action != MenuAction::kTeach) {
        continue;
      }
      const Lesson& lesson = group.lessons[static_cast<std::size_t>(item.lesson)];
      if (lesson.pair.first.pattern.empty()) {
        continue;  // prosigns: above
      }
      Restart();
      keys.Answer(Tutor(static_cast<int>(g) + 1) + Item(static_cast<int>(i) + 1) + kEnter + kEnter);
      EXPECT_FALSE(RunMenu());
      const std::string first(lesson.pair.first.keyChar);
      const std::string second(lesson.pair.second.keyChar);
      int row = 1;
      EXPECT_EQ(Row(row++), lesson.teachHeading) << ScreenDump();
      // The loop runs once more than the field says, for the blank row that follows the heading in
      // any case. E & T, with its prompt on row 5, has three blank rows, 2 to 4, and so a value of
      // 2.
      for (int n = 0; n <= lesson.teachEmptyLines; ++n) {
        EXPECT_EQ(Row(row++), "") << lesson.teachHeading << "\n" << ScreenDump();
      }
      EXPECT_EQ(Row(row++), "PRESS ENTER TO BEGIN -- press <ESC> for menu?") << lesson.teachHeading;
      EXPECT_EQ(Row(row++), "");
      EXPECT_EQ(Row(row++), first + " IS " + std::string(lesson.pair.first.pattern)) << lesson.teachHeading;
      EXPECT_EQ(Row(row++), "AND SOUNDS LIKE " + std::string(lesson.pair.first.sound));
      EXPECT_EQ(Row(row++), "");
      EXPECT_EQ(Row(row++), Repeat(first, 9));
      EXPECT_EQ(Row(row++), "");
      EXPECT_EQ(Row(row++), "PRESS ENTER TO BEGIN?");
      EXPECT_EQ(Row(row++), "");
      EXPECT_EQ(Row(row++), second + " IS " + std::string(lesson.pair.second.pattern)) << lesson.teachHeading;
      EXPECT_EQ(Row(row++), "AND SOUNDS LIKE " + std::string(lesson.pair.second.sound));
      EXPECT_EQ(Row(row++), "");
      EXPECT_EQ(Row(row++), Repeat(second, 9));
      // The sound is checked apart from the screen: the right letters could be shown while others
      // were keyed.
      EXPECT_EQ(Keyed(), Repeat(first, 9) + Repeat(second, 9)) << lesson.teachHeading;
    }
  }
}

// The patterns are written out here and not taken from the lesson table, so a wrong entry in the
// table fails this test even though it would pass the table-driven one.
TEST_F(TutorTest, TheLettersWithLongerPatternsAreShownAsTheCodeTableHasThem) {
  struct Case {
    int group, item;
    const char* line;
  } cases[] = {{5, 5, "L IS .-.."}, {5, 3, "P IS .--."}, {6, 1, "0 IS -----"}, {6, 1, "1 IS .----"}};
  for (const Case& c : cases) {
    Restart();
    keys.Answer(Tutor(c.group) + Item(c.item) + kEnter + kEnter);
    EXPECT_FALSE(RunMenu());
    EXPECT_NE(RowStarting(c.line), 0) << c.line << "\n" << ScreenDump();
  }
}

TEST_F(TutorTest, CapitalYRepeatsBelowWhatIsShownAndSmallYGoesOn) {
  // In order: begin E, begin T, answer "Y", begin E and T once more, answer "y". The last Enter
  // completes the step, and the script then runs out at the practice prompt.
  keys.Answer(Tutor(1) + Item(1) + kEnter + kEnter + "Y" + kEnter + kEnter + kEnter + "y" + kEnter);
  // The 19th element is the first E of the second round, after nine Es and nine Ts. The screen is
  // kept at that moment because the practice step that follows replaces it.
  When([this] { return LiveElements() == 19; }, [this] { snapshot = screen; });
  EXPECT_FALSE(RunMenu());
  EXPECT_EQ(Keyed(), Repeat(Repeat("E", 9) + Repeat("T", 9), 2));
  // The first E of the second round: the first round still stands above.
  EXPECT_EQ(Row(1), "Teach:E & T") << ScreenDump();
  // The first round takes rows 1 to 18 and the second goes on below it, reaching row 25 with its
  // line of Es. Nothing has scrolled yet, so the heading can still be checked on row 1.
  EXPECT_EQ(Row(18), "LISTEN TO CHARACTERS AGAIN? <Y> OR <N>? Y") << ScreenDump();
  EXPECT_EQ(Row(19), "");
  EXPECT_EQ(Row(20), "PRESS ENTER TO BEGIN -- press <ESC> for menu?");
  EXPECT_EQ(Row(22), "E IS .");
  EXPECT_EQ(Row(25), "E");
  // "y" completed the step: the practice step follows.
  snapshot.reset();
  EXPECT_EQ(Row(1), "Practice:E & T") << ScreenDump();
}

TEST_F(TutorTest, EscAtTheStartOfATeachKeyingGoesToTheTutorMenu) {
  keys.Answer(Tutor(1) + Item(1) + kEnter);
  // Pressed as the third E ends (its gap has begun): that pause still runs
  // out, then the fourth repetition sees it.
  TypeWhen([this] { return LiveElements() == 3; }, kEsc);
  EXPECT_FALSE(RunMenu());
  // Three and not four: the repetition that finds the Esc keys nothing.
  EXPECT_EQ(Keyed(), "EEE");
  EXPECT_TRUE(ShowsTutorMenu()) << ScreenDump();
  EXPECT_FALSE(Shows("LISTEN")) << ScreenDump();
}

TEST_F(TutorTest, EscDuringTheSecondCharacterEndsTheLessonWithoutTheQuestion) {
  keys.Answer(Tutor(1) + Item(1) + kEnter + kEnter);
  // Nine Es and four Ts, then one second into the pause after the fourth T. The equality matters:
  // it ties the key to that pause, where >= could match a later one.
  TypeWhen([this] { return LiveElements() == 9 + 4 && clock.Now() > LastElementEnd() + 1; }, kEsc);
  EXPECT_FALSE(RunMenu());
  EXPECT_EQ(Keyed(), Repeat("E", 9) + "TTTT");
  // Had the question come, the script would have run out there.
  EXPECT_TRUE(ShowsTutorMenu()) << ScreenDump();
}

TEST_F(TutorTest, AnotherKeyShortensOnlyThePauseItFallsIn) {
  keys.Answer(Tutor(1) + Item(1) + kEnter + kEnter);
  // Falls one second into the three-second pause after the second E, so the third E should start
  // about two seconds early.
  TypeWhen([this] { return LiveElements() == 2 && clock.Now() > LastElementEnd() + 1; }, "x");
  EXPECT_FALSE(RunMenu());
  EXPECT_EQ(Keyed(), Repeat("E", 9) + Repeat("T", 9));
  const std::vector<ToneEvent> e = Elements();
  ASSERT_EQ(e.size(), 18u);
  // Each E, its silences, then 3 s; the one after the second E was cut.
  const double dit_s = program->sender.keying().ditTicks / Speaker::kTicksPerSecond;
  // Compares the starts of the nine Es; the Ts come after a prompt. With a dit of 51.4 ms the
  // starts lie 2 x 0.0514 + 3 = 3.103 s apart, except for the third E, which has to start as the
  // key is pressed.
  for (int i = 1; i < 9; ++i) {
    if (i == 2) {
      EXPECT_NEAR(e[i].start_s, typed_at, 0.003);
    } else {
      // The E and its silence, then the pause from the start of its gap.
      EXPECT_NEAR(e[i].start_s - e[i - 1].start_s, 2 * dit_s + 3, 0.003) << i;
    }
  }
}

TEST_F(TutorTest, EscInThePauseAfterTheNinthKeyingReachesTheNextPrompt) {
  keys.Answer(Tutor(1) + Item(1) + kEnter + kEnter);
  // Half a second into the pause that follows the ninth E. No tenth repetition comes to look for a
  // key, which is why this Esc does not leave the lesson.
  TypeWhen([this] { return LiveElements() == 9 && clock.Now() > LastElementEnd() + 0.5; }, kEsc);
  EXPECT_FALSE(RunMenu());
  // Not seen by the keyings: the lesson goes on to its question.
  EXPECT_EQ(Keyed(), Repeat("E", 9) + Repeat("T", 9));
  // The question stands at the end of the whole lesson, so reaching it shows that the T half ran
  // as well.
  EXPECT_NE(RowStarting("LISTEN TO CHARACTERS AGAIN? <Y> OR <N>?"), 0) << ScreenDump();
  EXPECT_EQ(Row(12), "PRESS ENTER TO BEGIN?") << ScreenDump();
  // The pause that ends the E line runs its full 3 seconds after the Esc;
  // the prompt takes Esc as its own (clearing nothing) and waits for Enter.
  const std::vector<ToneEvent> e = Elements();
  // The Es have the indices 0 to 8, so e[9] is the first T. The upper bound shows that the prompt
  // adds no wait of its own, as the Enter for it is already in the script.
  EXPECT_GE(e[9].start_s - typed_at, 3.0);
  EXPECT_LT(e[9].start_s - typed_at, 3.1);
}

// ---------------------------------------------------------------- practice

TEST_F(TutorTest, PracticeShowsTwentyFiveCharactersOfThePairThenTheNextPrompt) {
  // Item 2 goes straight to the practice. The single Enter begins it, and the script runs out at
  // the prompt that closes it.
  keys.Answer(Tutor(1) + Item(2) + kEnter);
  EXPECT_FALSE(RunMenu());
  EXPECT_EQ(Row(1), "Practice:E & T") << ScreenDump();
  EXPECT_EQ(Row(2), "");
  EXPECT_EQ(Row(3), "Press enter to begin - <ESC> during session for menu?");
  EXPECT_EQ(Row(4), "");
  const std::string keyed = Keyed();
  ASSERT_EQ(keyed.size(), 25u);
  std::string shown;
  // Rebuilds the echo from the tones, with a blank after each character. Row drops the blank at
  // the end of the line, so the comparison below puts one back.
  for (char c : keyed) {
    shown += std::string(1, c) + " ";
  }
  EXPECT_EQ(Row(5) + " ", shown);
  // The letters are drawn at random, so the order is not checked: just that no other letter occurs
  // and that both of the pair do.
  EXPECT_EQ(keyed.find_first_not_of("ET"), std::string::npos) << keyed;
  EXPECT_NE(keyed.find('E'), std::string::npos);
  EXPECT_NE(keyed.find('T'), std::string::npos);
  EXPECT_EQ(AttrAt(5, 1), 0x1F);
  EXPECT_EQ(Row(6), "Press enter for next lesson or enter <N> to exit?");
}

TEST_F(TutorTest, EachPracticeCharacterFollowsAPauseThatAKeyCutsShort) {
  keys.Answer(Tutor(1) + Item(2) + kEnter);
  // In the pause before the fifth character: that pause ends, the fifth is
  // still keyed, and the sixth repetition sees the Esc.
  TypeWhen([this] { return LiveElements() == 4 && clock.Now() > LastElementEnd() + 1; }, kEsc);
  EXPECT_FALSE(RunMenu());
  const std::vector<ToneEvent> e = Elements();
  ASSERT_EQ(e.size(), 5u) << Keyed();
  // The pause lies before the character, in addition to the silences of the one before it, so the
  // distance comes out above three seconds.
  EXPECT_GT(e[1].start_s - e[0].end_s(), 3.0);
  // The key comes one second after the fourth element's end, and the fifth character follows at
  // once, well short of the full pause.
  EXPECT_LT(e[4].start_s - e[3].end_s(), 1.1);
  EXPECT_NEAR(e[4].start_s, typed_at, 0.003);
  EXPECT_TRUE(ShowsTutorMenu()) << ScreenDump();
}

TEST_F(TutorTest, EscDuringAPracticeGoesToTheTutorMenuAndEveryMenuStartsOnItemOne) {
  // The practice of D & R (item 4), Esc, then the tutor menu's item 2 again.
  keys.Answer(Tutor(2) + Item(4) + kEnter + Item(2));
  // D and R have three elements each, so the tenth element belongs to the fourth character. Esc
  // therefore arrives early in the 25, which the check for fewer than ten characters below
  // confirms.
  TypeWhen([this] { return LiveElements() >= 10; }, kEsc);
  EXPECT_FALSE(RunMenu());
  // One Down from item 1 of the tutor menu opened Group Two.
  EXPECT_TRUE(Shows("Group Two")) << ScreenDump();
  EXPECT_LT(Keyed().size(), 10u);
  EXPECT_EQ(Keyed().find_first_not_of("DR"), std::string::npos);
  const int first = RowContaining("Teach       (S & O)");
  ASSERT_NE(first, 0) << ScreenDump();
  const int col = static_cast<int>(view().RowText(first).find("Teach")) + 1;
  EXPECT_EQ(AttrAt(first, col), 0x70) << ScreenDump();
  // Item 4, the practice just left, is three rows below item 1. A menu that remembered its last
  // choice would have the bar there.
  EXPECT_EQ(AttrAt(first + 3, col), 0x0F) << "Practice (D & R) is not under the bar";
}

// ---------------------------------------------------------------- lesson flow

TEST_F(TutorTest, GroupOneFromItsFirstLessonToTheDrillAndOutToTheMainMenu) {
  // Five Enters carry the learner through one pair. An empty answer to the question means not
  // again, and an empty answer at the closing prompt means go on.
  const std::string lesson = std::string(kEnter) + kEnter + kEnter  // teach: begin, begin, not again
                             + kEnter                               // practice: begin
                             + kEnter;                              // next lesson / the drill
  // After the third pair the last Enter leads into the drill, whose start key is the blank at the
  // end.
  keys.Answer(Tutor(1) + Item(1) + Repeat(lesson, 3) + " ");
  int drill_from = -1;
  // Records how many characters were keyed before the drill, 3 x 43 = 129, when its heading
  // appears. Looking every 50 ms is enough, since the drill waits for its start key.
  When([this] { return Row(1).rfind("GROUP #", 0) == 0; }, [&] { drill_from = LiveChars(); }, 0.05);
  // Depends on the first watch having fired, as drill_from is -1 until then. The screen is copied
  // before "=" is typed, because leaving the drill brings back the main menu.
  When([&] { return drill_from >= 0 && LiveChars() >= drill_from + 40; },
       [this] {
         snapshot = screen;
         keys.Type("=");
       });
  EXPECT_FALSE(RunMenu());

  const std::string keyed = Keyed();
  const std::string pairs[] = {"ET", "IM", "NA"};
  std::size_t at = 0;
  // A pair takes 43 characters: nine of the first, nine of the second, then 25 drawn from both.
  // `at` moves on by that much, and what is left after three pairs is the drill.
  for (const std::string& pair : pairs) {
    EXPECT_EQ(keyed.substr(at, 18), Repeat(pair.substr(0, 1), 9) + Repeat(pair.substr(1), 9)) << keyed;
    const std::string practised = keyed.substr(at + 18, 25);
    EXPECT_EQ(practised.find_first_not_of(pair), std::string::npos) << practised;
    at += 43;
  }
  const std::string drilled = keyed.substr(at);
  EXPECT_GE(drilled.size(), 40u);
  EXPECT_EQ(drilled.find_first_not_of("ETIMNA"), std::string::npos) << drilled;

  // The drill as it stood: heading, empty line, groups of five in the
  // lesson's colours.
  EXPECT_EQ(Row(1), "GROUP #1  PRACTICE - ANY KEY TO START:ENTER <=> TO EXIT") << ScreenDump();
  EXPECT_EQ(Row(2), "");
  // Eight groups of five are the 40 characters the watch waited for. With a blank between groups
  // they take 47 columns, so they all fit on row 3.
  EXPECT_TRUE(std::regex_search(Row(3), std::regex("^([ETIMNA]{5} ){7}[ETIMNA]{5}"))) << Row(3);
  EXPECT_EQ(Row(3).substr(0, 5), drilled.substr(0, 5));
  EXPECT_EQ(AttrAt(3, 1), 0x1F);
  // Dropping the copy makes the checks read the screen at the end of the run.
  snapshot.reset();
  EXPECT_TRUE(ShowsMainMenu()) << ScreenDump();
}

TEST_F(TutorTest, PracticeOfTheLastPairLeadsThroughTheClosingPromptToTheGroupDrill) {
  keys.Answer(Tutor(2) + Item(4) + kEnter);
  EXPECT_FALSE(RunMenu());
  EXPECT_EQ(Row(1), "Practice:D & R") << ScreenDump();
  // With no answer left in the script the run stops here, which lets the prompt's wording be
  // checked. The second run below answers it and goes on.
  EXPECT_EQ(Row(6), "Press enter to practice group two or enter <N> to exit?") << ScreenDump();

  Restart();
  keys.Answer(Tutor(2) + Item(4) + kEnter + kEnter + " ");
  // Counts the 25 practice characters as well, so that 40 belong to the drill.
  TypeWhen([this] { return LiveChars() >= 25 + 40; }, "=");
  EXPECT_FALSE(RunMenu());
  const std::string keyed = Keyed();
  EXPECT_EQ(keyed.substr(0, 25).find_first_not_of("DR"), std::string::npos) << keyed;
  const std::string drilled = keyed.substr(25);
  // Comparing sets asks for all four letters and no others. A drill that kept to the pair just
  // practised would show D and R alone.
  EXPECT_EQ(std::set<char>(drilled.begin(), drilled.end()), (std::set<char>{'S', 'O', 'D', 'R'})) << drilled;
  EXPECT_TRUE(ShowsMainMenu()) << ScreenDump();
}

TEST_F(TutorTest, SixAndSevenThenEightAndNineThenTheTutorMenuAtOnce) {
  // One Enter fewer than in group one's flow. The one for the next lesson is added between the two
  // pairs, as there is no closing prompt after the second.
  const std::string lesson = std::string(kEnter) + kEnter + kEnter + kEnter;
  keys.Answer(Tutor(6) + Item(7) + lesson + kEnter + lesson);
  EXPECT_FALSE(RunMenu());
  const std::string keyed = Keyed();
  // Two pairs of 43 characters, 86 in all. The second pair starts at index 43 and its practice at
  // 43 + 18 = 61.
  ASSERT_EQ(keyed.size(), 2u * 43) << keyed;
  EXPECT_EQ(keyed.substr(0, 18), Repeat("6", 9) + Repeat("7", 9));
  EXPECT_EQ(keyed.substr(18, 25).find_first_not_of("67"), std::string::npos);
  EXPECT_EQ(keyed.substr(43, 18), Repeat("8", 9) + Repeat("9", 9));
  EXPECT_EQ(keyed.substr(61).find_first_not_of("89"), std::string::npos);
  // No prompt after 8 & 9: the script ran out in the tutor menu.
  EXPECT_TRUE(ShowsTutorMenu()) << ScreenDump();
  // Together with the tutor menu on the screen this shows that no Enter was needed, or left over,
  // after the last practice.
  EXPECT_EQ(keys.pending(), 0u);
}

TEST_F(TutorTest, OnlyACapitalNLeavesAfterFourAndFive) {
  struct Case {
    int item;  // practice item in the Numbers menu
    std::string answer;
    bool leaves;
  } cases[] = {{6, "n", false}, {6, "N", true},   {4, "n", true},
               {4, "N", true},  {4, "no", false}, {6, "", false}};
  // Item 6 practises 4 & 5 and takes a capital N alone as a no; item 4 practises 2 & 3 and takes
  // either case. The answer is compared as a whole, so "no" goes on like any other text.
  for (const Case& c : cases) {
    Restart();
    keys.Answer(Tutor(6) + Item(c.item) + kEnter + c.answer + kEnter);
    EXPECT_FALSE(RunMenu());
    if (c.leaves) {
      EXPECT_TRUE(ShowsTutorMenu()) << c.item << " " << c.answer << "\n" << ScreenDump();
    } else {
      EXPECT_EQ(Row(1), c.item == 6 ? "Teach:6 & 7" : "Teach:4 & 5") << c.item << " " << c.answer;
    }
  }
}

TEST_F(TutorTest, PromptsAcceptAnythingButN) {
  // Only "N" after upper-casing leaves; at the closing prompt "n" does too.
  struct Case {
    int group, item;
    std::string answer;
    const char* then;  // heading shown next, or nullptr for the tutor menu
  } cases[] = {{1, 2, "n", nullptr},         {1, 2, "Y", "Teach:I & M"}, {1, 2, "42", "Teach:I & M"},
               {1, 6, "n", nullptr},         {1, 6, "yes", "GROUP #1"},  {7, 2, "n", nullptr},
               {7, 2, "", "Teach: ? and /"}, {7, 4, "N", nullptr},       {7, 4, "", "GROUP #PUNCTUATION"}};
  for (const Case& c : cases) {
    Restart();
    keys.Answer(Tutor(c.group) + Item(c.item) + kEnter + c.answer + kEnter);
    EXPECT_FALSE(RunMenu());
    if (c.then == nullptr) {
      EXPECT_TRUE(ShowsTutorMenu()) << c.group << "/" << c.item << " " << c.answer << "\n" << ScreenDump();
    } else {
      // Compares just the beginning of the row, because a drill's heading goes on after the label
      // given in the table.
      EXPECT_EQ(Row(1).rfind(c.then, 0), 0u) << c.group << "/" << c.item << " " << c.answer << "\n"
                                             << ScreenDump();
    }
  }
}

// ---------------------------------------------------------------- prosigns

TEST_F(TutorTest, ProsignPracticeRunsOnBelowTheTeachStep) {
  keys.Answer(Tutor(8) + Item(1) + kEnter + kEnter + kEnter  // teach
              + kEnter);                                     // practice
  EXPECT_FALSE(RunMenu());
  // No clearing: the teach step scrolled up, the practice stands below it.
  const int heading = RowStarting("Practice:BT and AR");
  // A heading on row 1 would mean that the screen had been cleared, and the row above it could not
  // be checked.
  ASSERT_GT(heading, 1) << ScreenDump();
  EXPECT_EQ(Row(heading - 1), "LISTEN TO CHARACTERS AGAIN? <Y> OR <N>?") << ScreenDump();
  EXPECT_EQ(Row(heading + 1), "");
  EXPECT_EQ(Row(heading + 2), "Press enter to begin - <ESC> during session for menu?");
  EXPECT_EQ(Row(heading + 3), "");
  // 25 labels, each followed by a space, and the prompt right after them.
  std::string line;
  // A label and its blank take 5 columns, so 25 of them fill 125: one whole row of 80 and 45
  // columns of the next, where the prompt follows directly. Joining the untrimmed rows lets one
  // pattern cover them all.
  for (int r = heading + 4; r <= Screen::kRows; ++r) {
    line += view().RowText(r);
  }
  const std::regex practice("^(( BT | AR ) ){25}Press enter for next lesson or <N> to exot\\? *$");
  EXPECT_TRUE(std::regex_match(line, practice)) << line;
  const std::string keyed = Keyed();
  // The teach step's 18 keyings come first, so the practice is what stands from index 18 on.
  ASSERT_EQ(keyed.size(), 18u + 25u) << keyed;
  EXPECT_EQ(keyed.substr(18).find_first_not_of("[;"), std::string::npos) << keyed;
}

TEST_F(TutorTest, NAfterAProsignPracticeGoesToTheMainMenuAfterPunctuationToTheTutorMenu) {
  struct Case {
    int group, item;
    std::string answer;
    bool main_menu;
  } cases[] = {{8, 2, "n", true}, {8, 4, "N", true}, {7, 2, "n", false}, {7, 4, "n", false}};
  for (const Case& c : cases) {
    Restart();
    keys.Answer(Tutor(c.group) + Item(c.item) + kEnter + c.answer + kEnter);
    EXPECT_FALSE(RunMenu());
    EXPECT_EQ(ShowsMainMenu(), c.main_menu) << c.group << "/" << c.item << "\n" << ScreenDump();
    // With the check above, exactly one of the two menus has to be on the screen.
    EXPECT_EQ(ShowsTutorMenu(), !c.main_menu) << c.group << "/" << c.item;
  }
}

TEST_F(TutorTest, TheSecondProsignPracticeEndsWithItsClosingPrompt) {
  keys.Answer(Tutor(8) + Item(4) + kEnter);
  EXPECT_FALSE(RunMenu());
  EXPECT_EQ(Row(1), "Practice:SK and KN") << ScreenDump();
  std::string line;
  // Rows 1 to 4 hold the heading, an empty line, the opening prompt and another empty line, so the
  // labels begin on row 5.
  for (int r = 5; r <= Screen::kRows; ++r) {
    line += view().RowText(r);
  }
  EXPECT_TRUE(std::regex_match(
      line, std::regex("^(( SK | KN ) ){25}Press enter to practice prosigns or enter <N> TO EXIT\\? *$")))
      << line;
  // SK is keyed as "]" and KN as "'", one character for each label.
  EXPECT_EQ(Keyed().find_first_not_of("]'"), std::string::npos);
  EXPECT_EQ(Keyed().size(), 25u);
}

TEST_F(TutorTest, SecondProsignTeachStepShowsSkAndKn) {
  keys.Answer(Tutor(8) + Item(3) + kEnter + kEnter);
  EXPECT_FALSE(RunMenu());
  EXPECT_EQ(Row(1), "Teach:SK and KN") << ScreenDump();
  EXPECT_EQ(Row(6), "SK is ..._._");
  EXPECT_EQ(Row(7), "AND SOUNDS LIKE DIDIDIDADIDAH");
  EXPECT_EQ(Row(12), "KN is _.__.");
  EXPECT_EQ(Row(13), "and sounds like dadidadadit");
  // Nine labels of four columns make 36, but the last one is a blank that Row drops, so 35 are
  // compared.
  EXPECT_EQ(Row(14), Repeat(" KN ", 9).substr(0, 35));
  EXPECT_EQ(Keyed(), Repeat("]", 9) + Repeat("'", 9));
}

// ---------------------------------------------------------------- drills

TEST_F(TutorTest, EveryDrillDrawsOnlyItsCharactersUnderItsHeading) {
  struct Case {
    int group, item;
    const char* label;
    std::string chars;
  } cases[] = {
      {1, 7, "1", "ETIMNA"},
      {2, 5, "2", "SODR"},
      {2, 6, "1 & 2", "ETIMNASODR"},
      {3, 7, "3", "KHGUCB"},
      {3, 8, "1-3", "ETIMNASODRKHGUCB"},
      {4, 5, "4", "WJZV"},
      {4, 6, "1-4", "ETIMNASODRKHGUCBWJZV"},
      {5, 7, "5", "FYPXQL"},
      {5, 8, "ALL LETTERS", "ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
      {6, 11, "NUMBERS", "0123456789"},
      {7, 5, "PUNCTUATION", ",/.?"},
      {7, 6, "ALL GROUPS", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789,/.?"},
      {8, 5, "PROSIGN$", "[];'"},
  };
  // The labels and character sets are written out here, so an item that starts the drill with
  // another group's range fails. The blank after the item is the start key.
  for (const Case& c : cases) {
    Restart();
    keys.Answer(Tutor(c.group) + Item(c.item) + " ");
    // Sets of up to 16 characters must turn up complete, so they are drawn 80 times. The larger
    // sets are drawn 150 times but are only checked for characters that do not belong.
    const int draws = c.chars.size() > 16 ? 150 : 80;
    TypeWhen([this, draws] { return LiveChars() >= draws; }, "=");
    EXPECT_FALSE(RunMenu());
    EXPECT_TRUE(ShowsMainMenu()) << c.label;
    const std::string keyed = Keyed();
    EXPECT_GE(static_cast<int>(keyed.size()), draws) << c.label;
    EXPECT_EQ(keyed.find_first_not_of(c.chars), std::string::npos) << c.label << ": " << keyed;
    if (c.chars.size() <= 16) {
      // The check above rules out extra characters; this one also requires that none of the set is
      // missing.
      EXPECT_EQ(std::set<char>(keyed.begin(), keyed.end()), std::set<char>(c.chars.begin(), c.chars.end()))
          << c.label << ": " << keyed;
    }
  }
}

TEST_F(TutorTest, DrillHeadingsAndEchoes) {
  struct Case {
    int group, item;
    int heading_row;
    std::string heading;
    std::string echo;  // the first two groups as the screen shows them
  } cases[] = {
      {6, 11, 2, "GROUP #NUMBERS  PRACTICE - ANY KEY TO START:ENTER <=> TO EXIT", "^([0-9]{5} ){2}"},
      {8, 5, 1, "GROUP #PROSIGN$  PRACTICE - ANY KEY TO START:ENTER <=> TO EXIT",
       "^(( BT | SK | AR | KN ){5} ){2}"},
      {5, 8, 1, "GROUP #ALL LETTERS  PRACTICE - ANY KEY TO START:ENTER <=> TO EXIT", "^([A-Z]{5} ){2}"},
  };
  for (const Case& c : cases) {
    Restart();
    keys.Answer(Tutor(c.group) + Item(c.item) + "=");  // "=" only starts it
    // The eleventh character begins once two groups of five are complete, so both stand on the
    // screen with the blank after them.
    When([this] { return LiveChars() >= 11; },
         [this] {
           snapshot = screen;
           keys.Type("=");
         });
    EXPECT_FALSE(RunMenu());
    EXPECT_EQ(Row(c.heading_row), c.heading) << ScreenDump();
    EXPECT_EQ(Row(c.heading_row + 1), "") << ScreenDump();
    // The drill on numbers prints an empty line before its heading, which moves everything one row
    // down.
    if (c.heading_row == 2) {
      EXPECT_EQ(Row(1), "");
    }
    EXPECT_TRUE(std::regex_search(view().RowText(c.heading_row + 2), std::regex(c.echo)))
        << view().RowText(c.heading_row + 2);
    // Differs from a drill reached through the lessons, which goes on in the lesson's 0x1F.
    EXPECT_EQ(AttrAt(c.heading_row, 1), 0x1E) << "a drill from the menu prints in the menu's colours";
  }
}

TEST_F(TutorTest, AFirstEqualsStartsTheDrillAndASecondLeavesBeforeAnyCharacter) {
  keys.Type("==");
  // The timeline may already hold tones at this point, so the sizes are compared instead of
  // expecting it to be empty.
  const std::size_t before = speaker.timeline().size();
  // Calls the drill directly, with no menu in between. The first number of the range is exclusive
  // and the last inclusive: 0 and 6 stand for the first six characters of the learning order, 6
  // and 10 for the next four.
  GroupDrill(TutorKitOf(*program), DrillRange{0, 6, "1"});
  EXPECT_EQ(speaker.timeline().size(), before);
  EXPECT_EQ(Row(1), "GROUP #1  PRACTICE - ANY KEY TO START:ENTER <=> TO EXIT");
  EXPECT_EQ(Row(3), "");
  EXPECT_EQ(keys.pending(), 0u);
}

TEST_F(TutorTest, TheDrillLooksForOneKeyBeforeEachCharacter) {
  // "=" pressed during a character: that one ends, no other follows.
  keys.Type(" ");
  TypeWhen([this] { return LiveElements() >= 20; }, "=");
  GroupDrill(TutorKitOf(*program), DrillRange{10, 16, "3"});
  ASSERT_GT(typed_at, 0);
  // KeyedBy counts the characters that had begun when "=" was pressed. Equal numbers mean that the
  // one under way was finished and no new one started.
  EXPECT_EQ(static_cast<int>(Keyed().size()), KeyedBy(typed_at));

  // Other keys are read and dropped one per character: three of them hold
  // the "=" back for three more characters.
  Restart();
  keys.Type(" ");
  TypeWhen([this] { return LiveChars() >= 4 && clock.Now() > LastElementEnd() + 0.01; }, "xyz=");
  GroupDrill(TutorKitOf(*program), DrillRange{10, 16, "3"});
  // The keys arrive during the fourth character. Before the fifth, sixth and seventh the drill
  // reads x, y and z, and before the eighth it reads "=".
  EXPECT_EQ(Keyed().size(), 4u + 3u);
}

TEST_F(TutorTest, TheDrillsPausesAreFixedPassCounts) {
  // A dit short enough that the character gap ends before the 1200 passes.
  program->settings.speedWpm = 41.1f;  // a dit of 0.5 ticks
  keys.Type(" ");
  // Twelve characters give the ten gaps needed below, with some to spare.
  TypeWhen([this] { return LiveChars() >= 12; }, "=");
  GroupDrill(TutorKitOf(*program), DrillRange{0, 6, "1"});
  // From the start of each character gap to the next character's first tone.
  const auto& t = speaker.timeline();
  std::vector<double> gaps;
  const float gap_ticks = 0.5f * 3.0f;
  // Picks out character gaps by their exact length of 1.5 ticks; the silence between two elements
  // is one dit, 0.5 ticks, and does not match. The last event is left out because it has no
  // successor to measure to.
  for (std::size_t i = 0; i + 1 < t.size(); ++i) {
    if (t[i].hz == 0 && t[i].ticks == gap_ticks) {
      gaps.push_back(t[i + 1].start_s - t[i].start_s);
    }
  }
  ASSERT_GE(gaps.size(), 10u);
  for (std::size_t k = 0; k < 10; ++k) {
    // The passes run at 10000 a second here: 1200 last 0.12 s, and every fifth character adds 2200
    // more for the end of the group, 0.34 s in all. Ten gaps take in two such ends, at k = 4 and k
    // = 9.
    const double expected = (k + 1) % 5 == 0 ? (2200 + 1200) / 10000.0 : 1200 / 10000.0;
    EXPECT_NEAR(gaps[k], expected, 0.002) << k;
  }
}

TEST_F(TutorTest, TheDrillContinuesTheRandomSequenceAndTheWaitMovesItOn) {
  // The start key comes at once: one number drawn and dropped, then each
  // character the whole part of u * (high + 1), drawn again below low + 1.
  Random expected_random = program->random;
  keys.Type(" ");
  TypeWhen([this] { return LiveChars() >= 30; }, "=");
  GroupDrill(TutorKitOf(*program), DrillRange{6, 10, "2"});
  // Kept in a string because Restart clears the timeline before the second run.
  const std::string first_run = Keyed();
  // Stands for the number that the wait for the start key draws and drops. Without it the expected
  // sequence would be one draw behind.
  expected_random.Next();
  std::string expected;
  while (expected.size() < first_run.size()) {
    int r = 0;
    do {
      // The whole part of u x 11 lies between 0 and 10, and results up to 6 are drawn again. With
      // u = 0.5 the 5 is rejected and costs another draw; with u = 0.9 the 9 is taken.
      r = static_cast<int>(expected_random.Next() * 11.0f);
    } while (r <= 6);
    expected += program->tables.learnOrder(r);
  }
  EXPECT_EQ(first_run, expected);

  // The same drill with the start key a second later draws differently.
  Restart();
  // The wait goes on drawing numbers until the key comes, so a second's delay starts the
  // characters at a later place in the sequence.
  keys.TypeAt(clock.Now() + 1, " ");
  TypeWhen([this] { return LiveChars() >= 30; }, "=");
  GroupDrill(TutorKitOf(*program), DrillRange{6, 10, "2"});
  // The two runs may differ in length, so the first 30 characters are compared; otherwise a longer
  // run alone would count as a difference.
  EXPECT_NE(Keyed().substr(0, 30), first_run.substr(0, 30));
}

}  // namespace
}  // namespace tonelark
