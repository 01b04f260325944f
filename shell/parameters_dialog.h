// The default-parameters dialog of main-menu item 2: the settings in force in
// a pop-up list, one small editor per setting, and on leaving the offer to
// make the changes permanent in DEFAULT.VAL.
//
// A change takes effect at once for the rest of the run, saved or not. The
// editors work inside the editor window that the dialog opens; they block on
// the keyboard until the learner gives an accepted value or 0 (keep). The
// single-value editors (speed 5-99, pitch 200-1500, spacing 1-100) are one
// table-driven question whose answer comes back as an optional value.
#pragma once

#include <optional>

#include "engine/busy_loop.h"
#include "engine/settings.h"
#include "platform/pc.h"
#include "shell/console.h"
#include "shell/files.h"
#include "shell/program.h"
#include "shell/sender.h"
#include "shell/window_kit.h"

namespace tonelark {

// The values the dialog's editors accept, inclusive; the command line
// accepts the same.
struct AcceptedRange {
  float low;
  float high;
};
inline constexpr AcceptedRange kAcceptedWpm{5, 99};
inline constexpr AcceptedRange kAcceptedHz{200, 1500};
inline constexpr AcceptedRange kAcceptedSpacing{1, 100};

// What the dialog remembers from one visit to the next, for the whole run.
struct DialogMemory {
  // An editor was opened since the save question was last asked.
  bool settingsTouched = false;
  // The last editor was left without a change: the next leaving is quiet.
  bool editCancelled = false;
};

// What the dialog works with: the desk's three, the screen and speaker of
// its list, the pause after an edit, the settings it changes and the files
// and disk it saves them with.
struct DialogKit {
  Console& console;
  WindowKit& windows;
  Sender& sender;
  Screen& screen;
  Speaker& speaker;
  BusyLoop& busy;
  Settings& settings;
  FileTable& files;
  Disk& disk;
};

// The dialog's parts of the program.
DialogKit DialogKitOf(Program& program);

// The dialog. Returns when the learner takes "EXIT TO MAIN MENU" (and has
// answered the save question, when it is asked). Raises the file errors of
// the save; its windows are gone by then.
void RunDefaultParameters(const DialogKit& p, DialogMemory& memory);

// The dialog as main-menu item 2, keeping its memory as long as the mode.
Mode DefaultParametersMode();

// The yellow-on-red one-row window the editors and the save question write
// into: row 11, column 20, 3 x 42, single frame, shadow. Open while the
// object lives unless closed; the range editors close and reopen it between
// their two questions.
class EditorWindow {
 public:
  // Opens the window.
  explicit EditorWindow(WindowKit& kit);

  // REQUIRES: closed.
  void Open();
  // Removes the window if open. REQUIRES: it is the top window.
  void Close();
  bool open() const { return guard_.has_value() && guard_->open(); }

 private:
  WindowKit& kit_;
  std::optional<WindowGuard> guard_;
};

}  // namespace tonelark
