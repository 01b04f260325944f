#include "shell/main_menu.h"

#include "shell/error_handler.h"
#include "shell/pop_list.h"
#include "shell/program.h"

namespace tonelark {

namespace {

constexpr char kMenuTitle[] = "Tonelark 3.01 - MAIN MENU";
constexpr int kRefusedHz = 1300;
constexpr double kRefusedTicks = 0.6;

// Shows the list until an item is taken; Esc gives the tick and the list
// again, drawn over the old.
int ChooseItem(Program& p) {
  for (;;) {
    const int choice = PopList(p.console, p.pc.screen, p.pc.speaker, kMenuTitle, p.mainMenuItems,
                               static_cast<int>(p.mainMenuItems.size()));
    p.sender.SweepDown();
    const bool runnable = choice >= 1 && choice <= kExitItem;
    if (runnable) {
      return choice;
    }
    p.sender.Tone(kRefusedHz, kRefusedTicks);
  }
}

void RunMode(Program& p, int item) {
  const int depth = p.windows.depth();
  try {
    p.modes[item](p);
  } catch (const BasicError& e) {
    p.windows.UnwindTo(depth);
    OnRunError(p.desk, e);
  }
  p.windows.UnwindTo(depth);
}

// Closes every file a mode left open. A close can fail too: that is shown
// like any mode's error. False when one failed.
bool CloseFilesLeftOpen(Program& p) {
  try {
    p.files.CloseAll();
    return true;
  } catch (const BasicError& e) {
    OnRunError(p.desk, e);
    return false;
  }
}

void ClearToMenuColours(Program& p) {
  p.console.Color(kYellowOnBlue);
  p.console.Cls();
}

// Keys 7 and 3 in the middle of a black screen.
void Farewell(Program& p) {
  Console& console = p.console;
  console.Cls();
  console.Color(Colours{Colour::kYellow, Colour::kGreen});
  console.Cls();
  console.PrintLine();
  p.sender.SweepUp();
  p.sender.SweepDown();
  console.Color(kYellowOnBlack);
  console.Cls();
  console.Locate(12, 39);
  p.sender.Send("7");
  console.Locate(12, 40);
  p.sender.Send("3");
}

}  // namespace

std::vector<std::string> MainMenuItems() {
  return {"Keyboard Mode",    "Default Parameters", "Tutor Mode",
          "Create text file", "Send text file",     "Random Callsigns",
          "Random Words",     "Random Characters",  "EXIT"};
}

void MainMenu(Program& p) {
  for (;;) {
    p.sender.SweepUp();
    ClearToMenuColours(p);
    if (!CloseFilesLeftOpen(p)) {
      ClearToMenuColours(p);
    }
    const int item = ChooseItem(p);
    if (item == kExitItem) {
      try {
        Farewell(p);
      } catch (const BasicError&) {
        // The exit always ends the program, even when a setting from the
        // file makes the farewell's tones fail.
      }
      return;
    }
    RunMode(p, item);
  }
}

}  // namespace tonelark
