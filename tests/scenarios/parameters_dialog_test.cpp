// The default-parameters dialog as a learner drives it from the main menu:
// the list, every editor's bounds and refusals, the leaving rules and the
// save of DEFAULT.VAL, faults included.
#include "shell/parameters_dialog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/timing.h"
#include "tests/support/program_test.h"

namespace tonelark {
namespace {

using key::kDown;
using key::kEnter;
using key::kEsc;
using key::kF1;

constexpr char kSavedAtStart[] = "800,20,1,10,400,1200,10,30,\"Off\",0\r\n";

// Item `n` of a pop-up list whose bar starts on item 1.
std::string Item(int n) {
  std::string keys;
  for (int i = 1; i < n; ++i) {
    keys += kDown;
  }
  return keys + kEnter;
}

// Main-menu item 2, the dialog.
const std::string kDialog = Item(2);
const std::string kLeave = Item(7);

class ParametersDialogTest : public ProgramTest {
 protected:
  ParametersDialogTest() { Restart(); }

  // A fresh run of the program on the same folder: start-up reads
  // DEFAULT.VAL again. Item 1 becomes a mode that keys "e".
  void Restart() {
    snapshot.reset();
    program = std::make_unique<Program>(*pc);
    RunStartUp();
    memory = DialogMemory{};
    program->modes[2] = [this](Program& p) { RunDefaultParameters(DialogKitOf(p), memory); };
    program->modes[1] = [this](Program& p) {
      ++keyed;
      keyed_from = speaker.timeline().size();
      p.sender.Send("e");
      keyed_to = speaker.timeline().size();
    };
    keyed = 0;
    speaker.ClearTimeline();
  }

  void Run(const std::string& script) {
    keys.Answer(script);
    EXPECT_FALSE(RunMenu());
  }

  // Runs `script`, then looks at the screen as it stands while the program
  // waits for the next key.
  void RunAndLook(const std::string& script) {
    keys.Answer(script);
    const double look = clock.Now() + 60;
    LookAt(look);
    keys.TypeAt(look + 1, kEsc);  // keeps the clock going past the look
    RunMenu();
    ASSERT_TRUE(snapshot.has_value()) << "the script took more than a minute";
  }

  // Sets `seen` once the screen shows `text`, looking every tenth of a
  // second of virtual time.
  void WatchFor(const std::string& text, bool& seen) {
    clock.At(clock.Now() + 0.1, [this, text, &seen] {
      if (ScreenDump().find(text) != std::string::npos) {
        seen = true;
      } else if (!seen) {
        WatchFor(text, seen);
      }
    });
  }

  // `length` cells of a screen row as CP437 bytes.
  std::string Text(int row, int col, int length) const {
    std::string text;
    for (int c = col; c < col + length; ++c) {
      text += static_cast<char>(CellAt(row, c).glyph);
    }
    return text;
  }

  // The second tones of the refusals: every 0.4-tick tone after a 1000 Hz one.
  std::vector<int> RefusalHz() const {
    std::vector<int> hz;
    const auto& t = speaker.timeline();
    for (std::size_t i = 1; i < t.size(); ++i) {
      if (t[i - 1].hz == 1000 && std::abs(t[i - 1].ticks - 0.4) < 1e-9 && std::abs(t[i].ticks - 0.4) < 1e-9) {
        hz.push_back(t[i].hz);
      }
    }
    return hz;
  }

  // The tones keyed by item 1's mode.
  std::vector<ToneEvent> Keyed() const {
    const auto& t = speaker.timeline();
    return std::vector<ToneEvent>(t.begin() + static_cast<std::ptrdiff_t>(keyed_from),
                                  t.begin() + static_cast<std::ptrdiff_t>(keyed_to));
  }

  DialogMemory memory;
  int keyed = 0;
  std::size_t keyed_from = 0;
  std::size_t keyed_to = 0;
};

TEST_F(ParametersDialogTest, ListShowsTheSettingsInForce) {
  RunAndLook(kDialog);
  const std::string dump = ScreenDump();
  for (const char* text :
       {"Tonelark 3.01 - DEFAULT PARAMETERS", "Speed               20 wpm", "Freq    (800 norm)  800 Hz",
        "Spacing  (10 norm)  10", "Random Freq. Range  400 - 1200 Hz", "Random Speed Range  10 - 30 wpm",
        "Write Random        Off", "EXIT TO MAIN MENU"}) {
    EXPECT_NE(dump.find(text), std::string::npos) << text << "\n" << dump;
  }
  EXPECT_EQ(AttrAt(1, 1), 0x1E);  // the blue of the main menu, cleared
}

TEST_F(ParametersDialogTest, ListIsRebuiltAfterEveryEdit) {
  RunAndLook(kDialog + Item(2) + "800.6\r" + Item(1) + "25\r" + Item(3) + "12.5\r" + Item(4) + "500\r900\r" +
             Item(5) + "0\r40\r" + Item(6) + "y");
  const std::string dump = ScreenDump();
  for (const char* text :
       {"Speed               25 wpm", "Freq    (800 norm)  800.6 Hz", "Spacing  (10 norm)  12.5",
        "Random Freq. Range  500 - 900 Hz", "Random Speed Range  10 - 40 wpm", "Write Random        ON"}) {
    EXPECT_NE(dump.find(text), std::string::npos) << text << "\n" << dump;
  }
}

TEST_F(ParametersDialogTest, EditorsAskInTheirPlacesAndBlankWhatTheyRefused) {
  struct Case {
    std::string script;  // after the dialog's list
    int col;
    std::string prompt;
    int attr;
  } cases[] = {
      {Item(1) + "100\r", 27, "New Speed Default<5-99>? ", 0x0E},
      {Item(2) + "1501\r", 25, "New Frequency  <200-1500>? ", 0x0F},
      {Item(3) + "101\r", 26, "New Spacing <1 to 100>? ", 0x0E},
      // The range editors keep the colours in force: the menu's, here.
      {Item(4) + "199\r", 24, "Lower Frequency Limit? ", 0x1E},
      {Item(4) + "800\r", 24, "Upper Frequency Limit? ", 0x1E},
      {Item(5) + "4\r", 26, "Lower speed limit? ", 0x1E},
      {Item(5) + "10\r", 26, "High speed limit? ", 0x1E},
      {Item(6), 26, "File Random Words <y/N>", 0x0E},
  };
  for (const Case& c : cases) {
    Restart();
    RunAndLook(kDialog + c.script);
    SCOPED_TRACE(c.prompt);
    // The window, yellow on red, single frame.
    EXPECT_EQ(CellAt(11, 20).glyph, 0xDA) << ScreenDump();
    EXPECT_EQ(CellAt(13, 61).glyph, 0xD9);
    EXPECT_EQ(AttrAt(12, 21), 0x4E);
    // The question in a clean row: nothing of the refused or first answer.
    EXPECT_EQ(Text(12, 21, 40),
              std::string(c.col - 21, ' ') + c.prompt + std::string(61 - c.col - c.prompt.size(), ' '))
        << ScreenDump();
    EXPECT_EQ(AttrAt(12, c.col), c.attr);
  }
}

TEST_F(ParametersDialogTest, SingleValueEditorsBoundsAndRefusals) {
  struct Case {
    int item;
    std::string typed;
    float Settings::*field;
    float expected;
    std::vector<int> refusals;
    bool cancelled;
  } cases[] = {
      {2, "200\r", &Settings::toneHz, 200, {}, false},
      {2, "1500\r", &Settings::toneHz, 1500, {}, false},
      {2, "199.5\r0\r", &Settings::toneHz, 800, {600}, true},
      {2, "1500.5\r1e4\r0\r", &Settings::toneHz, 800, {600, 600}, true},
      {2, "abc\r900\r", &Settings::toneHz, 900, {}, false},  // no number: asked again, no tones
      {1, "5\r", &Settings::speedWpm, 5, {}, false},
      {1, "99\r", &Settings::speedWpm, 99, {}, false},
      {1, "4.9\r0\r", &Settings::speedWpm, 20, {600}, true},
      {1, "100\r\r", &Settings::speedWpm, 20, {600}, true},  // an empty line keeps the speed
      {3, "1\r", &Settings::spacing, 1, {}, false},
      {3, "100\r", &Settings::spacing, 100, {}, false},
      {3, ".5\r0\r", &Settings::spacing, 10, {6000}, true},
      {3, "101\r-3\r0\r", &Settings::spacing, 10, {6000, 6000}, true},
  };
  for (const Case& c : cases) {
    Restart();
    Run(kDialog + Item(c.item) + c.typed);
    SCOPED_TRACE("item " + std::to_string(c.item) + " typed " + c.typed);
    EXPECT_EQ(program->settings.*c.field, c.expected);
    EXPECT_EQ(RefusalHz(), c.refusals);
    EXPECT_EQ(memory.editCancelled, c.cancelled);
    EXPECT_TRUE(memory.settingsTouched);
    EXPECT_EQ(program->windows.depth(), 0) << "the editor window is gone, the list back";
  }
}

TEST_F(ParametersDialogTest, SpeedAndSpacingRecomputeTheirTiming) {
  Run(kDialog + Item(1) + "30\r");
  EXPECT_FLOAT_EQ(program->sender.keying().ditTicks, 0.685f);
  Run(kDialog + Item(1) + "20\r");
  EXPECT_NEAR(program->sender.keying().ditTicks, 0.9350, 0.00005);
  Run(kDialog + Item(1) + "7.9\r");
  EXPECT_EQ(program->sender.keying().ditTicks, DitTicksForSpeed(7.9f));
  Run(kDialog + Item(3) + "100\r");
  EXPECT_EQ(program->sender.keying().spacingFactor, 10.0f);
  Run(kDialog + Item(3) + "15\r");
  EXPECT_EQ(program->sender.keying().spacingFactor, 1.5f);
}

TEST_F(ParametersDialogTest, CancelledSpeedEditsLeaveTheDitExactlyAsItWas) {
  Run(kDialog + Item(1) + "17\r");
  const float dit = program->sender.keying().ditTicks;
  std::string script;
  for (int i = 0; i < 6; ++i) {
    script += Item(1) + (i % 2 == 0 ? "0\r" : "\r");
  }
  Run(kDialog + script);
  EXPECT_EQ(program->sender.keying().ditTicks, dit);
  EXPECT_EQ(program->sender.keying().ditTicks, DitTicksForSpeed(17));
  EXPECT_EQ(program->settings.speedWpm, 17.0f);
  EXPECT_TRUE(memory.editCancelled);
}

TEST_F(ParametersDialogTest, RangeEditors) {
  struct Case {
    int item;
    std::string typed;
    float low, high;
    bool cancelled;
  } cases[] = {
      {4, "800\r800\r900\r", 800, 900, false},  // equal limits: the upper one is asked again
      {4, "0\r0\r", 400, 1200, true},
      {4, "200\r1500\r", 200, 1500, false},
      {4, "199\r1501\r0\r0\r", 400, 1200, true},  // refused lower limits are asked again
      {4, "0\r1500.5\r400\r1000\r", 400, 1000, false},
      {4, "1300\r0\r", 1200, 1200, false},  // a lower limit above the kept upper one comes down to it
      {5, "30\r30\r31\r", 30, 31, false},
      {5, "0\r0\r", 10, 30, true},
      {5, "5\r99\r", 5, 99, false},
      {5, "4\r100\r0\r0\r", 10, 30, true},
      {5, "0\r100\r9\r0\r", 10, 30, true},
      {5, "40\r0\r", 30, 30, false},
  };
  for (const Case& c : cases) {
    Restart();
    Run(kDialog + Item(c.item) + c.typed);
    SCOPED_TRACE("item " + std::to_string(c.item) + " typed " + c.typed);
    const Settings& s = program->settings;
    if (c.item == 4) {
      EXPECT_EQ(s.randFreqLow, c.low);
      EXPECT_EQ(s.randFreqHigh, c.high);
    } else {
      EXPECT_EQ(s.randSpeedLow, c.low);
      EXPECT_EQ(s.randSpeedHigh, c.high);
    }
    EXPECT_EQ(memory.editCancelled, c.cancelled);
    EXPECT_EQ(RefusalHz(), std::vector<int>{}) << "the range editors refuse without tones";
    EXPECT_EQ(program->windows.depth(), 0);
  }
}

TEST_F(ParametersDialogTest, WriteToggleTakesOnlyYAsYes) {
  struct Case {
    std::string key;
    const char* text;
    float value;
  } cases[] = {{"y", "ON", 1}, {"Y", "ON", 1}, {"n", "Off", 0}, {kEnter, "Off", 0}, {kF1, "Off", 0}};
  for (const Case& c : cases) {
    Restart();
    program->settings.writeRandomText = c.value == 1 ? "Off" : "ON";
    program->settings.writeRandom = 1 - c.value;
    Run(kDialog + Item(6) + c.key);
    EXPECT_EQ(program->settings.writeRandomText, c.text) << c.text;
    EXPECT_EQ(program->settings.writeRandom, c.value) << c.text;
    EXPECT_FALSE(memory.editCancelled);
  }
}

TEST_F(ParametersDialogTest, WhenLeavingAsksAndWhenNot) {
  struct Case {
    const char* what;
    std::string script;  // in the dialog, up to its leaving
    bool asks;
  } cases[] = {
      {"no editor", kLeave, false},
      {"Esc only", kEsc + kLeave, false},
      {"last edit cancelled", Item(2) + "0\r" + kLeave, false},
      {"an edit, then a cancel", Item(2) + "900\r" + Item(5) + "0\r0\r" + kLeave, false},
      {"an edit", Item(2) + "900\r" + kLeave, true},
      {"a cancel, then an edit", Item(1) + "0\r" + Item(6) + "n" + kLeave, true},
  };
  for (const Case& c : cases) {
    Restart();
    // Enter answers the question with No; without one it takes item 1.
    Run(kDialog + c.script + kEnter);
    EXPECT_EQ(keyed, c.asks ? 0 : 1) << c.what;
    EXPECT_FALSE(memory.editCancelled) << c.what;
    EXPECT_EQ(ReadFile("DEFAULT.VAL"), kSavedAtStart) << c.what;
  }
}

TEST_F(ParametersDialogTest, QuietLeavingAfterACancelAsksTheNextTime) {
  Run(kDialog + Item(2) + "900\r" + Item(1) + "0\r" + kLeave +  // leaves without asking
      Item(1) +                                                 // so this takes item 1
      kDialog + kLeave + "y");                                  // and this leaving asks
  EXPECT_EQ(keyed, 1);
  EXPECT_FALSE(memory.settingsTouched);
  EXPECT_EQ(ReadFile("DEFAULT.VAL"), "900,20,1,10,400,1200,10,30,\"Off\",0\r\n");
}

TEST_F(ParametersDialogTest, MenuItemKeepsTheDialogsMemoryFromVisitToVisit) {
  program->modes[2] = DefaultParametersMode();
  Run(kDialog + Item(2) + "900\r" + Item(1) + "0\r" + kLeave + Item(1) + kDialog + kLeave + "y");
  EXPECT_EQ(keyed, 1);
  EXPECT_EQ(ReadFile("DEFAULT.VAL"), "900,20,1,10,400,1200,10,30,\"Off\",0\r\n");
}

TEST_F(ParametersDialogTest, AnsweredQuestionIsNotAskedAgainWithoutANewEdit) {
  Run(kDialog + Item(2) + "900\r" + kLeave + "n" + kDialog + kLeave + Item(1));
  EXPECT_EQ(keyed, 1);
  EXPECT_EQ(ReadFile("DEFAULT.VAL"), kSavedAtStart);
  EXPECT_EQ(program->settings.toneHz, 900.0f) << "in force though not saved";
}

TEST_F(ParametersDialogTest, SaveQuestionWindow) {
  RunAndLook(kDialog + Item(3) + "12\r" + kLeave);
  EXPECT_EQ(Text(12, 25, 29), "Make changes permanent <y/N>?") << ScreenDump();
  EXPECT_EQ(AttrAt(12, 25), 0x4E);
  EXPECT_EQ(CellAt(11, 20).glyph, 0xDA);
  EXPECT_EQ(CellAt(13, 61).glyph, 0xD9);
}

TEST_F(ParametersDialogTest, YesSavesTheWholeRecordInItsShortestFormsAndLeavesNoWindow) {
  // Long number forms, an unquoted text and a character-gap factor that no
  // editor can set; all come back in the shortest forms.
  WriteFile("DEFAULT.VAL", "800.00,20.0,0.3333333,10,400,1200,10,30,Off,0\r\n");
  Restart();
  int depth_after = -1;
  program->modes[2] = [&](Program& p) {
    const int depth_before = p.windows.depth();
    RunDefaultParameters(DialogKitOf(p), memory);
    depth_after = p.windows.depth() - depth_before;
  };
  Run(kDialog + Item(1) + "22.5\r" + Item(6) + "y" + kLeave + "y");
  EXPECT_EQ(ReadFile("DEFAULT.VAL"), "800,22.5,.3333333,10,400,1200,10,30,\"ON\",1\r\n");
  EXPECT_EQ(depth_after, 0);
}

TEST_F(ParametersDialogTest, NewValuesKeyAtOnceInTheNextMode) {
  Run(kDialog + Item(1) + "25\r" + Item(2) + "800.6\r" + Item(3) + "20\r" + kLeave + "n" + Item(1));
  ASSERT_EQ(keyed, 1);
  const std::vector<ToneEvent> t = Keyed();
  ASSERT_EQ(t.size(), 3u);  // the dit, its silence, the character gap
  const float dit = DitTicksForSpeed(25);
  EXPECT_EQ(t[0].hz, 801);
  EXPECT_FLOAT_EQ(t[0].ticks, dit);
  EXPECT_EQ(t[1].hz, 0);
  EXPECT_FLOAT_EQ(t[2].ticks, dit * 2.0f * 3.0f);
}

TEST_F(ParametersDialogTest, SavedSpeedSurvivesARestart) {
  Run(kDialog + Item(1) + "25\r" + kLeave + "Y");
  Restart();
  EXPECT_EQ(program->settings.speedWpm, 25.0f);
  EXPECT_EQ(program->sender.keying().ditTicks, DitTicksForSpeed(25));
  Run(Item(1));
  ASSERT_FALSE(Keyed().empty());
  EXPECT_FLOAT_EQ(Keyed()[0].ticks, DitTicksForSpeed(25));
}

TEST_F(ParametersDialogTest, FailingSaveKeepsTheOldFileAndAsksAgainNextTime) {
  struct Case {
    DiskOp op;
    int code;
    const char* message;
  } cases[] = {
      {DiskOp::kSave, kPermissionDenied, "ERROR  70 HAS OCCURED"},  // a write-protected file
      {DiskOp::kWrite, kDiskFull, "ERROR  61 HAS OCCURED"},
  };
  for (const Case& c : cases) {
    WriteFile("DEFAULT.VAL", kSavedAtStart);
    Restart();
    disk->FailNext(c.op, c.code);
    bool shown = false;
    WatchFor(c.message, shown);
    Run(kDialog + Item(2) + "900\r" + kLeave + "y");
    SCOPED_TRACE(c.message);
    EXPECT_TRUE(shown);
    EXPECT_EQ(ReadFile("DEFAULT.VAL"), kSavedAtStart);
    EXPECT_EQ(program->windows.depth(), 0);
    EXPECT_EQ(disk->open_files(), 0);
    // The changes are still unsaved, so the next leaving asks again.
    disk->ClearFaults();
    Run(kDialog + kLeave + "y");
    EXPECT_EQ(ReadFile("DEFAULT.VAL"), "900,20,1,10,400,1200,10,30,\"Off\",0\r\n");
  }
}

}  // namespace
}  // namespace tonelark
