// Two trainers in one folder, as two terminals open in the same practice
// folder: while one writes a working file, the other is told it cannot have
// it (in the error handler's style) and the first one's saved file holds
// exactly its own lines.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "app/modes.h"
#include "tests/support/program_test.h"

namespace tonelark {
namespace {

using key::kDown;
using key::kEnd;
using key::kEnter;

std::string Item(int n) {
  std::string keys;
  for (int i = 1; i < n; ++i) {
    keys += kDown;
  }
  return keys + kEnter;
}

const std::string kLeave = kEnd + kEnter;
constexpr char kRecordingOn[] = "800,20,1,10,400,1200,10,30,\"ON\",1\r\n";

// The second trainer: a program of its own (screen, keys, clock) on the
// first one's folder.
class SecondTrainer : public SimProgram {
 public:
  explicit SecondTrainer(const std::string& shared_folder) : SimProgram(SeedDataFolder(), "tonelark-second") {
    program.reset();
    posix_disk = std::make_unique<PosixDisk>(shared_folder);
    disk = std::make_unique<FaultyDisk>(*posix_disk);
    pc = std::make_unique<Pc>(Pc{screen, keys, speaker, clock, *disk});
    program = std::make_unique<Program>(*pc);
    RegisterModes(*program);
  }

  // Runs the program on `keys_typed`; true when `text` was on its screen.
  bool RunSeeing(const std::string& keys_typed, const std::string& text) {
    bool seen = false;
    Watch(text, seen);
    keys.Answer(keys_typed);
    EXPECT_TRUE(RunProgram()) << "the second trainer leaves through item 9";
    return seen;
  }

 private:
  void Watch(const std::string& text, bool& seen) {
    clock.At(clock.Now() + 0.01, [this, text, &seen] {
      bool shown = false;
      for (int row = 1; row <= Screen::kRows && !shown; ++row) {
        shown = screen.RowText(row).find(text) != std::string::npos;
      }
      if (shown) {
        seen = true;
      } else if (!seen) {
        Watch(text, seen);
      }
    });
  }
};

class TwoTrainersTest : public ProgramTest {
 protected:
  TwoTrainersTest() {
    WriteFile("DEFAULT.VAL", kRecordingOn);
    RegisterModes(*program);
  }

  // Runs the second trainer once the first has got to `at_s`.
  void SecondRunsAt(double at_s, const std::string& keys_typed, const std::string& expect_seen) {
    clock.At(at_s, [this, keys_typed, expect_seen] {
      SecondTrainer second(folder);
      second_saw = second.RunSeeing(keys_typed, expect_seen);
    });
  }

  bool second_saw = false;
};

TEST_F(TwoTrainersTest, TextEntryInBothKeepsEachTrainersOwnLines) {
  const double t0 = clock.Now();
  keys.Answer(Item(4) + "alpha one\r");
  keys.TypeAt(t0 + 60, "alpha two\r\x18\r");
  keys.TypeAt(t0 + 80, "alpha\r" + kLeave);
  // While the first trainer types, the second asks for a new text.
  SecondRunsAt(t0 + 30, Item(4) + kLeave, "ERROR  70 HAS OCCURED");
  EXPECT_TRUE(RunProgram()) << ScreenDump();
  EXPECT_TRUE(second_saw) << "the second trainer is told the file is taken";
  EXPECT_EQ(ReadFile("ALPHA.CWT"), "alpha one\r\nalpha two\r\n");

  // Once the first has named its text, the working file is free again.
  SecondTrainer later(folder);
  EXPECT_FALSE(later.RunSeeing(Item(4) + "beta one\r\x18\rbeta\r" + kLeave, "ERROR"));
  EXPECT_EQ(ReadFile("BETA.CWT"), "beta one\r\n");
  EXPECT_EQ(ReadFile("ALPHA.CWT"), "alpha one\r\nalpha two\r\n");
}

TEST_F(TwoTrainersTest, TwoGeneratorsRecordingKeepEachRecordingWhole) {
  const double t0 = clock.Now();
  keys.Answer(Item(8));
  keys.TypeAt(t0 + 5, "s");
  keys.TypeAt(t0 + 90, "x");
  keys.TypeAt(t0 + 100, "arun.rc\r" + kLeave);
  SecondRunsAt(t0 + 40, Item(8) + kLeave, "ERROR  70 HAS OCCURED");
  EXPECT_TRUE(RunProgram()) << ScreenDump();
  EXPECT_TRUE(second_saw);
  const std::string recording = ReadFile("arun.rc");
  EXPECT_GT(recording.size(), 60u) << "a minute and more of groups";
  EXPECT_FALSE(FileExists("untitled.rc"));
}

}  // namespace
}  // namespace tonelark
