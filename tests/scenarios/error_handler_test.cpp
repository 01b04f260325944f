// The error handler's message windows and the ways out of a failed mode.
#include "shell/error_handler.h"

#include <gtest/gtest.h>

#include "tests/support/program_test.h"

namespace tonelark {
namespace {

using key::kEnter;

// Each test puts its own mode behind item 1, enters it with Enter through the menu, and then
// checks the screen, the tones, the windows or the disk. No script chooses the menu's exit, so
// every test expects RunMenu to return false.
class ErrorHandlerTest : public ProgramTest {
 protected:
  ErrorHandlerTest() { RunStartUp(); }

  // Item 1 becomes a mode that opens a title bar and fails with `code`; the
  // run is stopped one second into the message, with the message on view.
  void FailWith(int code) {
    // The lambda stays in the program after FailWith returns, so it holds `code` by value.
    program->modes[1] = [this, code](Program& p) {
      WindowGuard title(p.windows, TitleBarSpec(kYellowOnRed, kBorderDoubleSides));
      // A blue ground, unlike the title bar's red, lets MessageWindows tell a cleared screen
      // (background 1) from a leftover title bar (background 4).
      p.console.Color(kYellowOnBlue);
      // The time and the look must be set before the throw, since nothing after it runs in this
      // mode.
      failed_at = clock.Now();
      LookAt(failed_at + 1.0);
      throw BasicError(code);
    };
    keys.Answer(kEnter);
    EXPECT_FALSE(RunMenu());
  }

  std::vector<int> HzSinceFailure() const {
    std::vector<int> hz;
    for (const ToneEvent& e : TonesSince(failed_at)) {
      // With a failure at 10.0 s, tones starting up to 12.0 s count. Stopping at the first later
      // one relies on the events coming in order of start.
      if (e.start_s > failed_at + 2) {
        break;  // the menu's sweep after the message
      }
      hz.push_back(e.hz);
    }
    return hz;
  }

  // Clock time in seconds, set anew by each failing mode that FailWith installs.
  double failed_at = 0;
};

TEST_F(ErrorHandlerTest, MessageWindows) {
  struct Case {
    int code;
    int row, col, width;
    const char* text;
    std::vector<int> tones;
    int background;  // of the cleared screen
  } cases[] = {
      {kFileAlreadyExists, 12, 29, 22, "FILE ALREADY EXISTS", {800, 0, 800, 0}, 1},
      {kFileNotFound, 12, 29, 22, "FILE DOES NOT EXIST", {200, 140}, 1},
      {kBadFileNameOrNumber, 12, 28, 24, "INCOMPLETE FILE NAME", {200, 140}, 4},
      {kIllegalFunctionCall, 12, 25, 30, "ERROR  5 HAS OCCURED", {200, 140}, 1},
      {kDiskFull, 12, 25, 30, "ERROR  61 HAS OCCURED", {200, 140}, 1},
  };
  for (const Case& c : cases) {
    snapshot.reset();
    // The new Program is built before the assignment destroys the old one, so both briefly share
    // the same Pc.
    program = std::make_unique<Program>(*pc);
    RunStartUp();
    FailWith(c.code);
    // The width includes both borders: column 29 and width 22 put the right corner at 29 + 22 - 1
    // = 50.
    const int right = c.col + c.width - 1;
    EXPECT_EQ(CellAt(c.row, c.col).glyph, 0xD5) << c.text << "\n" << ScreenDump();  // ╒
    EXPECT_EQ(CellAt(c.row, right).glyph, 0xB8) << c.text;                          // ╕
    EXPECT_EQ(CellAt(c.row + 2, c.col).glyph, 0xD4) << c.text;                      // ╘
    EXPECT_EQ(CellAt(c.row + 1, c.col).glyph, 0xB3) << c.text;                      // │
    // Background 5 and foreground 14, yellow on magenta, read one cell inside the left border.
    EXPECT_EQ(AttrAt(c.row + 1, c.col + 1), 0x5E) << c.text;
    EXPECT_NE(Row(c.row + 1).find(c.text), std::string::npos) << c.text << "\n" << ScreenDump();
    EXPECT_EQ(HzSinceFailure(), c.tones) << c.text;
    EXPECT_EQ(AttrAt(1, 1) >> 4, c.background) << c.text << ": the title bar is gone, the screen cleared";
    EXPECT_EQ(Row(2), "") << c.text;
  }
}

TEST_F(ErrorHandlerTest, AfterTheMessageTheMenuComesBackWithNoWindowLeft) {
  int runs = 0;
  program->modes[1] = [&](Program& p) {
    ++runs;
    WindowGuard title(p.windows, TitleBarSpec(kYellowOnRed, kBorderDoubleSides));
    WindowGuard prompt(
        p.windows,
        WindowSpec{
            .row = 12, .col = 20, .width = 40, .colours = kYellowOnRed, .border = kBorderDoubleTopBottom});
    // The mode never closes file 1, so the way out of the failure must close it and keep the line.
    p.files.OpenOutput(1, "work.txt");
    p.files.PrintLine(1, "kept");
    throw BasicError(kDiskFull);
  };
  keys.Answer(kEnter);
  EXPECT_FALSE(RunMenu());
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(program->windows.depth(), 0);
  EXPECT_EQ(disk->open_files(), 0);
  EXPECT_EQ(ReadFile("work.txt"), "kept\r\n");
  EXPECT_NE(ScreenDump().find("MAIN MENU"), std::string::npos);
}

TEST_F(ErrorHandlerTest, KeyCuttingTheMessageShortReachesTheMenu) {
  int runs = 0;
  program->modes[1] = [&](Program&) {
    // Only the first visit fails; the second just counts itself and returns.
    if (++runs == 1) {
      keys.TypeAt(clock.Now() + 0.5, kEnter);
      throw BasicError(kFileNotFound);
    }
  };
  keys.Answer(kEnter);
  const double start = clock.Now();
  EXPECT_FALSE(RunMenu());
  EXPECT_EQ(runs, 2);  // the Enter that cut the wait chose item 1 again
  // An uncut message stays 3 seconds, so a total under 2.5 shows that the key ended the wait.
  EXPECT_LT(clock.Now() - start, 2.5);
}

TEST_F(ErrorHandlerTest, RenameOntoATakenNameLetsTheModeGoOn) {
  WriteFile("taken.txt", "mine\r\n");
  bool went_on = false;
  // Starts at the opposite of the expected value, so a result that was never assigned fails the
  // test.
  RenameResult result = RenameResult::kRenamed;
  program->modes[1] = [&](Program& p) {
    p.files.OpenOutput(1, "untitled.rc");
    p.files.PrintLine(1, "ABCDE");
    p.files.Close(1);
    // The capitals differ from the file on disk, so the clash must be found regardless of case.
    result = RenameWorkingFile(p.desk, p.files, "untitled.rc", "TAKEN.TXT");
    went_on = true;
    // The mode opens no window itself, so any that the rename showed must be gone when it returns.
    EXPECT_EQ(p.windows.depth(), 0);
  };
  keys.Answer(kEnter);
  EXPECT_FALSE(RunMenu());
  EXPECT_TRUE(went_on);
  EXPECT_EQ(result, RenameResult::kNameTaken);
  EXPECT_EQ(ReadFile("taken.txt"), "mine\r\n");
  EXPECT_EQ(ReadFile("untitled.rc"), "ABCDE\r\n");
  EXPECT_FALSE(FileExists("TAKEN.TXT"));
}

TEST_F(ErrorHandlerTest, SuccessfulRenameAfterAFailedOneIsNotTaken) {
  WriteFile("taken.txt", "");
  program->modes[1] = [&](Program& p) {
    p.files.OpenOutput(1, "work.txt");
    p.files.Close(1);
    EXPECT_EQ(RenameWorkingFile(p.desk, p.files, "work.txt", "taken.txt"), RenameResult::kNameTaken);
    // Works only if the refused rename left work.txt in place and its failure is not remembered.
    EXPECT_EQ(RenameWorkingFile(p.desk, p.files, "work.txt", "fresh.txt"), RenameResult::kRenamed);
  };
  keys.Answer(kEnter);
  EXPECT_FALSE(RunMenu());
  EXPECT_TRUE(FileExists("fresh.txt"));
}

// The generators' names: blanks around dropped, only blanks naming nothing,
// letters beyond ASCII written in UTF-8.
TEST_F(ErrorHandlerTest, RenameTrimsTheNameAndWritesItInUtf8) {
  program->modes[1] = [&](Program& p) {
    p.files.OpenOutput(1, "work.txt");
    p.files.Close(1);
    EXPECT_EQ(RenameWorkingFile(p.desk, p.files, "work.txt", " \t "), RenameResult::kNoName);
    // Byte 0x82 is é in code page 437, which UTF-8 writes as C3 A9.
    EXPECT_EQ(RenameWorkingFile(p.desk, p.files, "work.txt", "  caf\x82.txt "), RenameResult::kRenamed);
  };
  keys.Answer(kEnter);
  EXPECT_FALSE(RunMenu());
  EXPECT_EQ(FileNames(), (std::vector<std::string>{"DEFAULT.VAL", "TONELARK.SCR", "caf\xC3\xA9.txt"}));
}

TEST_F(ErrorHandlerTest, OtherRenameFailuresEndTheMode) {
  bool went_on = false;
  program->modes[1] = [&](Program& p) {
    LookAt(clock.Now() + 1.0);
    // A missing source file is thrown as an error instead of returned as a result, so the next
    // line is never reached.
    static_cast<void>(RenameWorkingFile(p.desk, p.files, "no-such-working-file", "new.txt"));
    went_on = true;
  };
  keys.Answer(kEnter);
  EXPECT_FALSE(RunMenu());
  EXPECT_FALSE(went_on);
  EXPECT_NE(ScreenDump().find("FILE DOES NOT EXIST"), std::string::npos) << ScreenDump();
}

}  // namespace
}  // namespace tonelark
