// Every mode of the main menu, entered and left again and again through the
// menu as a learner would: each visit of the menu finds no window and no
// file left open, however many rounds.
#include <gtest/gtest.h>

#include "app/modes.h"
#include "tests/support/program_test.h"

namespace tonelark {
namespace {

using key::kDown;
using key::kEnd;
using key::kEnter;

class AllModesTest : public ProgramTest {
 protected:
  AllModesTest() {
    RegisterModes(*program);
    RunStartUp();
  }

  // Wraps each mode so that the test sees every visit, and so that the
  // endless modes are stopped by a key a few seconds after they start.
  void Watch() {
    for (int item = 1; item <= 8; ++item) {
      Mode real = program->modes[item];
      ASSERT_TRUE(real) << "item " << item << " has no mode";
      const bool endless = item >= 6;
      program->modes[item] = [this, real, endless, item](Program& p) {
        EXPECT_EQ(p.windows.depth(), 0) << "before item " << item;
        if (endless) {
          keys.TypeAt(clock.Now() + 6, "q");
        }
        real(p);
        EXPECT_EQ(p.windows.depth(), 0) << "after item " << item;
        ++visits[item];
      };
    }
  }

  static std::string Choose(int item) {
    std::string keys_for_item;
    for (int i = 1; i < item; ++i) {
      keys_for_item += kDown;
    }
    return keys_for_item + kEnter;
  }

  int visits[9] = {};
};

TEST_F(AllModesTest, EveryModeLeavesNoWindowAndNoOpenFile) {
  Watch();
  program->settings.writeRandom = 1;
  program->settings.writeRandomText = "ON";
  const std::string round = Choose(1) + "ab=" +          // keyer
                            Choose(2) + kEnd + kEnter +  // dialog, left at once
                            Choose(3) + kEnd + kEnter +  // tutor, EXIT TO MAIN MENU
                            Choose(4) + "line" + kEnter + "\x18" + kEnter +
                            kEnter +                       // text kept in UNTITLE.CWT
                            Choose(5) + kEnter + kEnter +  // listing, then no file
                            Choose(6) + "nnx" + kEnter +   // call signs, stopped, name kept
                            Choose(7) + "x" + kEnter +     // words
                            Choose(8) + "x" + kEnter;      // characters
  for (int i = 0; i < 3; ++i) {
    keys.Answer(round);
  }
  keys.Answer(kEnd + kEnter);
  EXPECT_TRUE(RunMenu()) << ScreenDump();
  for (int item = 1; item <= 8; ++item) {
    EXPECT_EQ(visits[item], 3) << "item " << item;
  }
  EXPECT_EQ(program->windows.depth(), 0);
  EXPECT_EQ(program->files.open_count(), 0);
  EXPECT_EQ(disk->open_files(), 0);
  EXPECT_EQ(ReadFile("UNTITLE.CWT"), "line\r\n");
  EXPECT_TRUE(FileExists("untitled.cal"));
  EXPECT_TRUE(FileExists("untitled.rc"));
  EXPECT_TRUE(FileExists("UNTITLED.WRD"));
}

}  // namespace
}  // namespace tonelark
