#include "shell/parameters_dialog.h"

#include <string_view>
#include <vector>

#include "engine/timing.h"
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

constexpr float kLowestHz = 200;
constexpr float kHighestHz = 1500;
constexpr float kLowestWpm = 5;
constexpr float kHighestWpm = 99;
constexpr float kLowestSpacing = 1;
constexpr float kHighestSpacing = 100;

constexpr double kRefusalHz = 1000;
constexpr double kRefusalLowHz = 600;
constexpr double kSpacingRefusalHz = 6000;
constexpr double kRefusalTicks = 0.4;

bool IsYes(const std::string& key) { return key == "y" || key == "Y"; }

// The number line of an editor: its own text stands before it, so the line
// input shows only "? " and the digits.
float ReadNumber(Program& p) { return p.console.InputNumber(""); }

void RefusalTones(Program& p, double second_hz) {
  p.pc.speaker.Tone(kRefusalHz, kRefusalTicks);
  p.pc.speaker.Tone(second_hz, kRefusalTicks);
}

void Blank(Program& p, int col, int width) {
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

void Leave(Program& p, DialogMemory& memory) {
  if (!memory.settingsTouched) {
    return;
  }
  if (memory.editCancelled) {
    // The last edit was given up: leave quietly, and ask next time.
    memory.editCancelled = false;
    return;
  }
  memory.settingsTouched = false;
  p.SweepUp();
  EditorWindow window(p.windows);
  p.console.Color(14, 4);
  p.console.Locate(kEditorRow, 25);
  p.console.Print("Make changes permanent <y/N>?");
  if (IsYes(p.console.WaitKey())) {
    p.console.PrintLine("Yes");
    TouchedUntilSaved pending(memory.settingsTouched);
    SaveSettings(p.files, p.pc.disk, p.settings);
    pending.Saved();
  } else {
    p.console.PrintLine("No");
  }
  p.SweepDown();
  window.Close();
  p.console.Color(15, 1);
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

void RangeEditor(Program& p, EditorWindow& window, const RangeAsk& ask, float& low, float& high,
                 bool& editCancelled) {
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
    p.SweepDown();
    window.Close();
    window.Open();
    p.SweepUp();
  }
  for (;;) {
    p.SweepDown();
    window.Close();
    if (ask.frequency) {
      p.SweepUp();
      window.Open();
      Blank(p, 30, 20);
    } else {
      window.Open();
      p.SweepUp();
    }
    p.console.Locate(kEditorRow, ask.col);
    p.console.Print(ask.upper_text);
    const float upper = ReadNumber(p);
    if (upper == 0) {
      if (low > high) {
        low = high;
      }
      editCancelled = lower == 0;
      return;
    }
    if (upper > low && upper <= ask.highest) {
      high = upper;
      editCancelled = false;
      return;
    }
  }
}

}  // namespace

EditorWindow::EditorWindow(WindowKit& kit) : kit_(kit) { Open(); }

void EditorWindow::Open() {
  int fg = 14;
  int bg = 4;
  guard_.emplace(kit_, 11, 20, 3, 42, WindowKit::ColorAttr(fg, bg), kBorderSingle, 1, 1);
}

void EditorWindow::Close() {
  if (guard_) {
    guard_->Remove();
    guard_.reset();
  }
}

void FreqEditor(Program& p, float& toneHz, bool& editCancelled) {
  p.console.Color(15, 0);
  for (;;) {
    p.console.Locate(kEditorRow, 25);
    p.console.Print("New Frequency  <200-1500>");
    const float v = ReadNumber(p);
    if (v == 0) {
      editCancelled = true;
      return;
    }
    if (v >= kLowestHz && v <= kHighestHz) {
      toneHz = v;
      editCancelled = false;
      return;
    }
    RefusalTones(p, kRefusalLowHz);
    Blank(p, 25, 31);
  }
}

void SpeedEditor(Program& p, float& speedWpm, float& ditTicks, bool& editCancelled) {
  p.console.Color(14, 0);
  for (;;) {
    p.console.Locate(kEditorRow, 27);
    p.console.Print("New Speed Default<5-99>");
    const float v = ReadNumber(p);
    if (v == 0) {
      editCancelled = true;
      p.console.Color(15, 1);
      return;
    }
    if (v >= kLowestWpm && v <= kHighestWpm) {
      speedWpm = v;
      ditTicks = kDitTicksAtOneWpm / v;
      editCancelled = false;
      return;
    }
    RefusalTones(p, kRefusalLowHz);
    Blank(p, 27, 30);
  }
}

void SpacingEditor(Program& p, float& spacingFactor, float& spacing, bool& editCancelled) {
  for (;;) {
    p.console.Locate(kEditorRow, 26);
    p.console.Color(14, 0);
    p.console.Print("New Spacing <1 to 100>");
    const float v = ReadNumber(p);
    if (v == 0) {
      editCancelled = true;
      return;
    }
    if (v >= kLowestSpacing && v <= kHighestSpacing) {
      spacing = v;
      spacingFactor = spacing / 10;
      editCancelled = false;
      return;
    }
    RefusalTones(p, kSpacingRefusalHz);
    Blank(p, 26, 28);
  }
}

void FreqRangeEditor(Program& p, EditorWindow& window, float& randFreqLow, float& randFreqHigh,
                     bool& editCancelled) {
  const RangeAsk ask{kLowestHz, kHighestHz, 24, "Lower Frequency Limit", "Upper Frequency Limit", true};
  RangeEditor(p, window, ask, randFreqLow, randFreqHigh, editCancelled);
}

void SpeedRangeEditor(Program& p, EditorWindow& window, float& randSpeedLow, float& randSpeedHigh,
                      bool& editCancelled) {
  const RangeAsk ask{kLowestWpm, kHighestWpm, 26, "Lower speed limit", "High speed limit", false};
  RangeEditor(p, window, ask, randSpeedLow, randSpeedHigh, editCancelled);
}

void WriteToggle(Program& p, std::string& writeRandomText, float& writeRandom, bool& editCancelled) {
  p.console.Locate(kEditorRow, 26);
  p.console.Color(14, 0);
  p.console.Print("File Random Words <y/N>");
  if (IsYes(p.console.WaitKey())) {
    p.console.Print("Yes");
    writeRandom = 1;
    writeRandomText = "ON";
  } else {
    p.console.Print("No");
    writeRandom = 0;
    writeRandomText = "Off";
  }
  editCancelled = false;
}

void RunDefaultParameters(Program& p, DialogMemory& memory) {
  p.SweepUp();
  p.console.Cls();
  for (;;) {
    int shadow = 1;
    const int choice = PopList(p.console, p.windows, kDialogTitle, kItemCount, kItemCount,
                               DialogItems(p.settings), 15, 0, 11, 0, 0, shadow);
    if (choice == kExitItem) {
      break;
    }
    p.SweepUp();
    EditorWindow window(p.windows);
    Settings& s = p.settings;
    if (choice >= 1) {
      memory.settingsTouched = true;
    }
    switch (choice) {
      case 1:
        SpeedEditor(p, s.speedWpm, p.timing.ditTicks, memory.editCancelled);
        if (!memory.editCancelled) {
          AdjustDitForSpeed(p.timing.ditTicks, s.speedWpm);
        }
        break;
      case 2:
        FreqEditor(p, s.toneHz, memory.editCancelled);
        break;
      case 3:
        SpacingEditor(p, p.timing.spacingFactor, s.spacing, memory.editCancelled);
        break;
      case 4:
        FreqRangeEditor(p, window, s.randFreqLow, s.randFreqHigh, memory.editCancelled);
        break;
      case 5:
        SpeedRangeEditor(p, window, s.randSpeedLow, s.randSpeedHigh, memory.editCancelled);
        break;
      case 6:
        WriteToggle(p, s.writeRandomText, s.writeRandom, memory.editCancelled);
        break;
      default:
        break;  // Esc: the empty window shows for the pause
    }
    p.busy.BusyWait(kAfterEditPasses);
    p.SweepDown();
    window.Close();
    p.SweepUp();
  }
  Leave(p, memory);
}

Mode DefaultParametersMode() {
  return [memory = DialogMemory{}](Program& p) mutable { RunDefaultParameters(p, memory); };
}

}  // namespace tonelark
