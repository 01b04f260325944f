// The default-parameters dialog of main-menu item 2: the settings in force in
// a pop-up list, one small editor per setting, and on leaving the offer to
// make the changes permanent in DEFAULT.VAL.
//
// A change takes effect at once for the rest of the run, saved or not. The
// editors work inside the editor window that the dialog opens; they block on
// the keyboard until the learner gives an accepted value or 0 (keep).
#pragma once

#include <optional>
#include <string>

#include "shell/program.h"
#include "shell/window_kit.h"

namespace tonelark {

// What the dialog remembers from one visit to the next, for the whole run.
struct DialogMemory {
  // An editor was opened since the save question was last asked.
  bool settingsTouched = false;
  // The last editor was left without a change: the next leaving is quiet.
  bool editCancelled = false;
};

// The dialog. Returns when the learner takes "EXIT TO MAIN MENU" (and has
// answered the save question, when it is asked). Raises the file errors of
// the save; its windows are gone by then.
void RunDefaultParameters(Program& p, DialogMemory& memory);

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

// The editors. Each asks on row 12 in the editor window and sets
// `editCancelled`: true when it was left with 0 and nothing changed, false
// when it accepted a value.

// 200 to 1500 Hz; out-of-range answers give the refusal tones and are asked
// again.
void FreqEditor(Program& p, float& toneHz, bool& editCancelled);

// 5 to 99 wpm. An accepted speed sets `ditTicks` to 20.55 / speed WITHOUT the
// bracket factor, which the caller applies once; a cancel leaves both alone.
void SpeedEditor(Program& p, float& speedWpm, float& ditTicks, bool& editCancelled);

// 1 to 100; sets `spacingFactor` = spacing / 10 with it.
void SpacingEditor(Program& p, float& spacingFactor, float& spacing, bool& editCancelled);

// Lower limit 200 to 1500 (0 keeps it), then an upper limit above the lower
// and at most 1500 (0 keeps it, pulling the lower one down to it if it now
// stands above). Reopens `window` between and after refusals.
// REQUIRES: `window` is open and the top window; it is open on return.
void FreqRangeEditor(Program& p, EditorWindow& window, float& randFreqLow, float& randFreqHigh,
                     bool& editCancelled);

// The same for the speed range, 5 to 99.
void SpeedRangeEditor(Program& p, EditorWindow& window, float& randSpeedLow, float& randSpeedHigh,
                      bool& editCancelled);

// One key: y or Y gives "ON" and 1, any other key "Off" and 0. Never cancels.
void WriteToggle(Program& p, std::string& writeRandomText, float& writeRandom, bool& editCancelled);

}  // namespace tonelark
