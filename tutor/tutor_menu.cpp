/*
 * Runs the tutor as two nested loops: the outer one shows the tutor menu and makes a short-lived
 * GroupRun for the chosen group, whose own menu loops until an item is taken. That item leads into
 * a chain of teach and practice steps or into the drill, and either way a Next value comes back as
 * a plain return. The outer loop alone acts on it, showing the tutor menu again or returning to
 * the caller. Groups differ through the fields of their TutorGroup data, not through separate
 * code.
 */
#include "tutor/tutor_menu.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/upper_case.h"
#include "shell/pop_list.h"
#include "tutor/group_drill.h"
#include "tutor/lessons.h"
#include "tutor/teach_practice.h"
#include "tutor/tutor_kit.h"

namespace tonelark {

namespace {

constexpr std::string_view kTutorTitle = "Tonelark 3.01 - Tutor mode";
// Items 1 to 8 open the groups of TutorGroups() in order; item 9 leaves.
constexpr std::array<std::string_view, 9> kTutorItems = {
    "First Group      (E,T,I,M,N,A)", "Second Group     (S,O,D,R)",     "Third Group      (K,H,G,U,C,B)",
    "Fourth Group     (W,J,Z,V)",     "Fifth Group      (F,Y,P,X,Q,L)", "Sixth group      (0 thru 9)",
    "Seventh Group    (, ? / .)",     "Eigth Group      (BT SK AR KN)", "EXIT TO MAIN MENU"};
constexpr int kTutorExitItem = 9;
// Esc in the tutor menu is answered as the main menu answers it.
constexpr int kRefusedHz = 1300;
constexpr double kRefusedTicks = 0.6;

enum class Next { kTutorMenu, kMainMenu };

Next Destination(LeaveTo to) { return to == LeaveTo::kMainMenu ? Next::kMainMenu : Next::kTutorMenu; }

int ShowList(const TutorKit& p, std::string_view title, const std::vector<std::string>& items) {
  return PopList(p.console, p.screen, p.speaker, title, items, static_cast<int>(items.size()));
}

// The tutor menu's choice, 1 to 9; Esc gives the tick and the list again,
// drawn over the old one.
int TutorMenu(const TutorKit& p) {
  p.console.Cls();
  p.console.Color(kYellowOnBlue);
  p.console.Cls();
  const std::vector<std::string> items(kTutorItems.begin(), kTutorItems.end());
  // Sounded once, before the loop, so a list shown again after Esc comes without it.
  p.sender.SweepUp();
  for (;;) {
    const int choice = ShowList(p, kTutorTitle, items);
    p.sender.SweepDown();
    if (choice != 0) {
      return choice;
    }
    p.sender.Tone(kRefusedHz, kRefusedTicks);
  }
}

// One visit to a group: its menu, then the lessons or drill chosen there.
class GroupRun {
 public:
  GroupRun(const TutorKit& p, const TutorGroup& group) : p_(p), group_(group) {}

  Next GroupMenu() {
    for (;;) {
      p_.console.Cls();
      std::vector<std::string> items;
      for (const MenuItem& item : group_.items) {
        items.emplace_back(item.text);
      }
      p_.sender.SweepUp();
      int choice = ShowList(p_, group_.title, items);
      p_.sender.SweepDown();
      // The lesson steps of such a group do not clear the screen themselves, so the list has to go
      // here.
      if (group_.stepsRunOn) {
        p_.console.Cls();
      }
      if (choice == 0) {
        if (group_.esc == MenuEsc::kMenuAgain) {
          continue;
        }
        // Esc counts as picking the first item, which then runs through the same switch as a real
        // choice.
        choice = 1;
      }
      // Choices count from 1 and items from 0; choice 0 has been dealt with above, so the index
      // stays in range.
      const MenuItem& item = group_.items[static_cast<std::size_t>(choice - 1)];
      switch (item.action) {
        case MenuAction::kTeach:
          return Lessons(item.lesson, true);
        case MenuAction::kPractice:
          return Lessons(item.lesson, false);
        case MenuAction::kGroupDrill:
          return Drill(group_.drill, group_.drillStartsWithEmptyLine);
        case MenuAction::kPracticeAll:
          // A group that lists this action must also set practiceAll, since it is read here
          // without a test.
          return Drill(*group_.practiceAll, false);
        case MenuAction::kExit:
          return Next::kMainMenu;
      }
    }
  }

 private:
  // From the teach or practice step of lesson `first` on, pair after pair,
  // to the tutor menu, the main menu or the drill.
  Next Lessons(int first, bool from_teach) {
    const int count = static_cast<int>(group_.lessons.size());
    // Only the first round can skip teaching, because the step sets from_teach. Starting at the
    // practice of lesson 1 in a group of three runs practice 1, teach 2, practice 2, then the
    // closing prompt.
    for (int i = first;; ++i, from_teach = true) {
      const Lesson& lesson = group_.lessons[static_cast<std::size_t>(i)];
      if (from_teach && TeachStep(lesson) == StepEnd::kEsc) {
        return Next::kTutorMenu;
      }
      if (PracticeStep(lesson) == StepEnd::kEsc) {
        return Next::kTutorMenu;
      }
      const bool last = i + 1 == count;
      // Tested before the prompt is shown: a group without a closing prompt ends here and does not
      // reach its drill.
      if (last && group_.closingPrompt.empty()) {
        return Next::kTutorMenu;
      }
      if (!group_.stepsRunOn) {
        p_.console.PrintLine();
      }
      std::string answer = p_.console.LineInput(last ? group_.closingPrompt : group_.nextPrompt);
      if (!lesson.answerAsTyped) {
        answer = UpperCase(answer);
      }
      // Any other answer, an empty one included, goes on to the next pair or the drill.
      if (answer == "N") {
        return Destination(group_.onN);
      }
      if (last) {
        return Drill(group_.drill, group_.drillStartsWithEmptyLine);
      }
    }
  }

  StepEnd TeachStep(const Lesson& lesson) {
    if (!group_.stepsRunOn) {
      p_.console.Cls();
    }
    p_.console.PrintLine(lesson.teachHeading);
    for (int i = 0; i < lesson.teachEmptyLines; ++i) {
      p_.console.PrintLine();
    }
    return TeachPair(p_, lesson.pair);
  }

  StepEnd PracticeStep(const Lesson& lesson) {
    if (!group_.stepsRunOn) {
      p_.console.Cls();
    }
    p_.console.PrintLine(lesson.practiceHeading);
    p_.console.PrintLine();
    return PracticePair(p_, lesson.pair);
  }

  // The drill never comes back to the tutor: "=" there leads to the main menu.
  Next Drill(const DrillRange& range, bool empty_line_first) {
    p_.console.Cls();
    if (empty_line_first) {
      p_.console.PrintLine();
    }
    GroupDrill(p_, range);
    return Next::kMainMenu;
  }

  // Held by reference, so the kit and the group must outlive the run; RunTutor makes a new run for
  // each visit.
  const TutorKit& p_;
  const TutorGroup& group_;
};

}  // namespace

void RunTutor(const TutorKit& p) {
  const std::vector<TutorGroup>& groups = TutorGroups();
  for (;;) {
    const int choice = TutorMenu(p);
    // The size test keeps the index below inside the list: with eight groups, choices 1 to 8
    // become indexes 0 to 7.
    if (choice == kTutorExitItem || choice > static_cast<int>(groups.size())) {
      return;
    }
    GroupRun run(p, groups[static_cast<std::size_t>(choice - 1)]);
    if (run.GroupMenu() == Next::kMainMenu) {
      return;
    }
  }
}

}  // namespace tonelark
