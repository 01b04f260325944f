// The fixture of the scenario tests: the whole program on a simulated PC
// (SimProgram), with ways to look at its screen and files from a test.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "harness/sim_program.h"

namespace tonelark {

class ProgramTest : public ::testing::Test, public SimProgram {
 protected:
  ProgramTest();
  ~ProgramTest() override;

  // A file's bytes; fails the test when it is missing.
  std::string ReadFile(const std::string& name) const;

  // From now on, Row(), CellAt(), AttrAt() and ScreenDump() read the screen
  // as it stood when virtual time reached `seconds` (once the run has got
  // there), instead of the screen at the end of the run.
  void LookAt(double seconds);

  // The screen being looked at: as it is now, or as LookAt caught it.
  const Screen& view() const { return snapshot ? *snapshot : screen; }
  // A screen row as UTF-8, trailing blanks dropped.
  std::string Row(int row) const;
  const Cell& CellAt(int row, int col) const { return view().At(row, col); }
  // The attribute byte of a cell.
  int AttrAt(int row, int col) const { return view().At(row, col).attr; }
  // Every row joined by line ends, for failure messages.
  std::string ScreenDump() const;

  // The screen as it is now, as CP437 bytes (cheap enough to look at often).
  std::string LiveScreen() const;
  // Runs `action` once, within 10 ms of virtual time of the screen first
  // showing `text`.
  void WhenShown(const std::string& text, std::function<void()> action);

  // The sounding tones since `from_s` as "hz:ticks" texts.
  std::vector<ToneEvent> TonesSince(double from_s) const;

  std::optional<Screen> snapshot;
};

// The tones of the sweeps, the way the timeline shows them.
std::vector<int> SweepUpHz();
std::vector<int> SweepDownHz();

}  // namespace tonelark
