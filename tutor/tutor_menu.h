// The tutor, main-menu item 3: the menu of eight groups, each group's menu of
// lessons, and the lesson sequences that lead from pair to pair and into the
// group drill.
#pragma once

namespace tonelark {

struct TutorKit;

// Shows the tutor menu and runs what the learner picks, coming back to the
// tutor menu after "N" at a prompt or Esc in a lesson, until a way out to the
// main menu is taken ("EXIT TO MAIN MENU", "=" in a drill, "N" after a
// prosign practice); then returns. Keeps nothing between visits; runs in
// loops, so a session of any length never grows the stack.
void RunTutor(const TutorKit& kit);

}  // namespace tonelark
