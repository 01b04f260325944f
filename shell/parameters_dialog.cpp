#include "shell/parameters_dialog.h"

#include <string_view>
#include <vector>

#include "shell/number_text.h"
#include "shell/pop_list.h"
#include "shell/program.h"
#include "shell/settings_file.h"

namespace tonelark {

namespace {

constexpr char kDialogTitle[] = "Tonelark 3.01 - DEFAULT PARAMETERS";
constexpr int kItemCount = 7;
constexpr int kExitItem = 7;
// The editor window stays on view this many busy-wait passes after an edit.
constexpr double kAfterEditPasses = 200;

constexpr int kEditorRow = 12;

constexpr double kRefusalHz = 1000;
constexpr double kRefusalTicks = 0.4;

// A single-value editor: its question at (row 12, col) in its colours, the
// accepted values, the second refusal tone and the blanks that wipe a
// refused answer.
struct ValueEditor {
  int col;
  Colours colours;
  const char* text;
  float lowest;
  float highest;
  double refusal_hz;
  int blank_width;
  bool menu_colours_on_cancel;  // the speed editor's cancel sets white on blue
};

constexpr ValueEditor kSpeedEditor{
    27, kYellowOnBlack, "New Speed Default<5-99>", kAcceptedWpm.low, kAcceptedWpm.high, 600, 30, true};
constexpr ValueEditor kFreqEditor{
    25, kWhiteOnBlack, "New Frequency  <200-1500>", kAcceptedHz.low, kAcceptedHz.high, 600, 31, false};
constexpr ValueEditor kSpacingEditor{
    26, kYellowOnBlack, "New Spacing <1 to 100>", kAcceptedSpacing.low, kAcceptedSpacing.high, 6000,
    28, false};

bool IsYes(const std::string& key) { return key == "y" || key == "Y"; }

// The number line of an editor: its own text stands before it, so the line
// input shows only "? " and the digits.
float ReadNumber(const DialogKit& p) { return p.console.InputNumber(""); }

void RefusalTones(const DialogKit& p, double second_hz) {
  p.sender.Tone(kRefusalHz, kRefusalTicks);
  p.sender.Tone(second_hz, kRefusalTicks);
}

void Blank(const DialogKit& p, int col, int width) {
  p.console.Locate(kEditorRow, col);
  p.console.Print(std::string(static_cast<std::size_t>(width), ' '));
}

std::string RangeText(float low, float high, std::string_view unit) {
  return NumberText(low) + " -" + NumberText(high) + std::string(unit);
}

std::vector<std::string> DialogItems(const Settings& s) {
  return {
      "Speed              " + NumberText(s.speedWpm) + " wpm",
      "Freq    (800 norm) " + NumberText(s.toneHz) + " Hz",
      "Spacing  (10 norm) " + NumberText(s.spacing),
      "Random Freq. Range " + RangeText(s.randFreqLow, s.randFreqHigh, " Hz"),
      "Random Speed Range " + RangeText(s.randSpeedLow, s.randSpeedHigh, " wpm"),
      "Write Random        " + s.writeRandomText,
      "EXIT TO MAIN MENU  ",
  };
}

// A failed save leaves the changes unsaved, so the flag that makes the next
// leaving ask comes back instead of letting them go unasked.
class TouchedUntilSaved {
 public:
  explicit TouchedUntilSaved(bool& settingsTouched) : settings_touched_(settingsTouched) {}
  ~TouchedUntilSaved() {
    if (!saved_) {
      settings_touched_ = true;
    }
  }
  TouchedUntilSaved(const TouchedUntilSaved&) = delete;
  TouchedUntilSaved& operator=(const TouchedUntilSaved&) = delete;

  void Saved() { saved_ = true; }

 private:
  bool& settings_touched_;
  bool saved_ = false;
};

void Leave(const DialogKit& p, DialogMemory& memory) {
  if (!memory.settingsTouched) {
    return;
  }
  if (memory.editCancelled) {
    // The last edit was given up: leave quietly, and ask next time.
    memory.editCancelled = false;
    return;
  }
  memory.settingsTouched = false;
  p.sender.SweepUp();
  EditorWindow window(p.windows);
  p.console.Color(kYellowOnRed);
  p.console.Locate(kEditorRow, 25);
  p.console.Print("Make changes permanent <y/N>?");
  if (IsYes(p.console.WaitKey())) {
    p.console.PrintLine("Yes");
    TouchedUntilSaved pending(memory.settingsTouched);
    SaveSettings(p.disk, p.settings);
    pending.Saved();
  } else {
    p.console.PrintLine("No");
  }
  p.sender.SweepDown();
  window.Close();
  p.console.Color(kWhiteOnBlue);
}

// Both range editors: a lower limit, then an upper one above it.
struct RangeAsk {
  float lowest;
  float highest;
  int col;  // of both questions
  const char* lower_text;
  const char* upper_text;
  bool frequency;  // the frequency form blanks differently and sweeps up sooner
};

constexpr RangeAsk kFreqRange{kAcceptedHz.low,         kAcceptedHz.high,        24,
                              "Lower Frequency Limit", "Upper Frequency Limit", true};
constexpr RangeAsk kSpeedRange{kAcceptedWpm.low,    kAcceptedWpm.high,  26,
                               "Lower speed limit", "High speed limit", false};

// How an editor was left.
enum class EditEnd { kChanged, kCancelled };

// Asks until the learner gives an accepted value (returned) or 0 (nullopt:
// keep). Out-of-range answers give the refusal tones and are wiped.
std::optional<float> AskValue(const DialogKit& p, const ValueEditor& editor) {
  for (;;) {
    p.console.Color(editor.colours);
    p.console.Locate(kEditorRow, editor.col);
    p.console.Print(editor.text);
    const float v = ReadNumber(p);
    if (v == 0) {
      if (editor.menu_colours_on_cancel) {
        p.console.Color(kWhiteOnBlue);
      }
      return std::nullopt;
    }
    if (v >= editor.lowest && v <= editor.highest) {
      return v;
    }
    RefusalTones(p, editor.refusal_hz);
    Blank(p, editor.col, editor.blank_width);
  }
}

EditEnd EditValue(const DialogKit& p, const ValueEditor& editor, float& field) {
  const std::optional<float> value = AskValue(p, editor);
  if (!value) {
    return EditEnd::kCancelled;
  }
  field = *value;
  return EditEnd::kChanged;
}

// A lower limit (0 keeps it), then an upper one above it (0 keeps it,
// pulling the lower one down to it if it now stands above). Reopens
// `window` between the questions and after a refused lower limit; the
// refusals give no tones. Cancelled when both answers were 0.
EditEnd RangeEditor(const DialogKit& p, EditorWindow& window, const RangeAsk& ask, float& low, float& high) {
  float lower = 0;
  for (;;) {
    p.console.Locate(kEditorRow, ask.col);
    p.console.Print(ask.lower_text);
    lower = ReadNumber(p);
    if (lower == 0) {
      break;
    }
    if (lower >= ask.lowest && lower <= ask.highest) {
      low = lower;
      break;
    }
    if (ask.frequency) {
      Blank(p, ask.col, 28);
    }
    p.sender.SweepDown();
    window.Close();
    window.Open();
    p.sender.SweepUp();
  }
  for (;;) {
    p.sender.SweepDown();
    window.Close();
    if (ask.frequency) {
      p.sender.SweepUp();
      window.Open();
      Blank(p, 30, 20);
    } else {
      window.Open();
      p.sender.SweepUp();
    }
    p.console.Locate(kEditorRow, ask.col);
    p.console.Print(ask.upper_text);
    const float upper = ReadNumber(p);
    if (upper == 0) {
      if (low > high) {
        low = high;
      }
      return lower == 0 ? EditEnd::kCancelled : EditEnd::kChanged;
    }
    if (upper > low && upper <= ask.highest) {
      high = upper;
      return EditEnd::kChanged;
    }
  }
}

// One key: y or Y switches recording on, any other key off. Never cancels.
EditEnd WriteToggle(const DialogKit& p, Settings& s) {
  p.console.Locate(kEditorRow, 26);
  p.console.Color(kYellowOnBlack);
  p.console.Print("File Random Words <y/N>");
  const bool yes = IsYes(p.console.WaitKey());
  p.console.Print(yes ? "Yes" : "No");
  s.writeRandom = yes ? 1 : 0;
  s.writeRandomText = yes ? "ON" : "Off";
  return EditEnd::kChanged;
}

// The editor of list item `item` (1-6) on the settings in force.
EditEnd Edit(const DialogKit& p, EditorWindow& window, int item) {
  Settings& s = p.settings;
  switch (item) {
    case 1:
      return EditValue(p, kSpeedEditor, s.speedWpm);
    case 2:
      return EditValue(p, kFreqEditor, s.toneHz);
    case 3:
      return EditValue(p, kSpacingEditor, s.spacing);
    case 4:
      return RangeEditor(p, window, kFreqRange, s.randFreqLow, s.randFreqHigh);
    case 5:
      return RangeEditor(p, window, kSpeedRange, s.randSpeedLow, s.randSpeedHigh);
    default:
      return WriteToggle(p, s);
  }
}

}  // namespace

EditorWindow::EditorWindow(WindowKit& kit) : kit_(kit) { Open(); }

void EditorWindow::Open() {
  guard_.emplace(kit_, WindowSpec{.row = 11, .col = 20, .width = 42, .colours = kYellowOnRed});
}

void EditorWindow::Close() {
  if (guard_) {
    guard_->Remove();
    guard_.reset();
  }
}

void RunDefaultParameters(const DialogKit& p, DialogMemory& memory) {
  p.sender.SweepUp();
  p.console.Cls();
  for (;;) {
    const int choice =
        PopList(p.console, p.screen, p.speaker, kDialogTitle, DialogItems(p.settings), kItemCount);
    if (choice == kExitItem) {
      break;
    }
    p.sender.SweepUp();
    EditorWindow window(p.windows);
    // Esc (0) opens no editor: the empty window shows for the pause.
    if (choice >= 1) {
      memory.settingsTouched = true;
      memory.editCancelled = Edit(p, window, choice) == EditEnd::kCancelled;
    }
    p.busy.BusyWait(kAfterEditPasses);
    p.sender.SweepDown();
    window.Close();
    p.sender.SweepUp();
  }
  Leave(p, memory);
}

DialogKit DialogKitOf(Program& program) {
  return {program.console, program.windows,  program.sender, program.pc.screen, program.pc.speaker,
          program.busy,    program.settings, program.files,  program.pc.disk};
}

Mode DefaultParametersMode() {
  return [memory = DialogMemory{}](Program& program) mutable {
    RunDefaultParameters(DialogKitOf(program), memory);
  };
}

}  // namespace tonelark
