// The fixture of the scenario tests: the whole program on a simulated PC,
// with a fresh temporary folder as its current folder (seeded with the
// files a new installation starts with) behind a fault-injecting disk.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/posix/posix_disk.h"
#include "platform/sim/faulty_disk.h"
#include "platform/sim/sim_pc.h"
#include "shell/program.h"
#include "tests/support/temp_folder.h"

namespace tonelark {

class ProgramTest : public ::testing::Test {
 protected:
  ProgramTest();
  ~ProgramTest() override;

  // Writes a file into the folder, bytes as given.
  void WriteFile(const std::string& name, const std::string& bytes);
  // A file's bytes; fails the test when it is missing.
  std::string ReadFile(const std::string& name) const;
  bool FileExists(const std::string& name) const;
  void RemoveFile(const std::string& name);
  // The folder's file names, sorted.
  std::vector<std::string> FileNames() const;

  // Runs start-up and the main menu until the program ends or the script of
  // keys runs out while the program waits for a key. True when the program
  // ended through its exit.
  bool RunProgram();
  // Runs start-up alone.
  void RunStartUp();
  // Runs the main menu alone (after RunStartUp); as RunProgram.
  bool RunMenu();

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

  TempFolder temp_folder{"tonelark-test"};
  std::string folder = temp_folder.path();
  SimClock clock;
  SimKeys keys{clock};
  SimSpeaker speaker{clock};
  Screen screen;
  std::unique_ptr<PosixDisk> posix_disk;
  std::unique_ptr<FaultyDisk> disk;
  std::unique_ptr<Pc> pc;
  std::unique_ptr<Program> program;
  std::optional<Screen> snapshot;
};

// The tones of the sweeps, the way the timeline shows them.
std::vector<int> SweepUpHz();
std::vector<int> SweepDownHz();

}  // namespace tonelark
