// Typing a practice text into UNTITLE.CWT and naming it, through the menu.
#include "text/create_text_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "app/modes.h"
#include "tests/support/program_test.h"

namespace tonelark {
namespace {

using key::kDown;
using key::kEnter;

const std::string kItem4 = kDown + kDown + kDown + kEnter;
const std::string kEndText = "\x18\r";
const std::string kAbandon = "\x19\r";

class CreateTextFileTest : public ProgramTest {
 protected:
  CreateTextFileTest() {
    RunStartUp();
    program->modes[4] = MenuMode(4);
  }
};

TEST_F(CreateTextFileTest, LinesReachTheFileAsTypedAndTakeTheUpperCaseName) {
  const double t0 = clock.Now();
  keys.Answer(kItem4 + "CQ cq de k1abc\r" + "  two blanks  \r");
  keys.TypeAt(t0 + 50, std::string("\r") +
                           "a\x18"
                           "b\x19\r" +
                           "caf\x82\r" + kEndText);
  keys.TypeAt(t0 + 100, "lesson1\r");
  std::string written_so_far;
  clock.At(t0 + 49, [&] { written_so_far = ReadFile("UNTITLE.CWT"); });
  LookAt(t0 + 99);  // the name prompt, waiting
  EXPECT_FALSE(RunMenu());

  EXPECT_EQ(written_so_far, "CQ cq de k1abc\r\n  two blanks  \r\n") << "each line is written when entered";
  // Empty lines and blanks kept, Ctrl-X and Ctrl-Y inside a line kept, the
  // code page 437 e-acute written as UTF-8.
  EXPECT_EQ(ReadFile("LESSON1.CWT"),
            "CQ cq de k1abc\r\n  two blanks  \r\n\r\na\x18"
            "b\x19\r\ncaf\xC3\xA9\r\n");
  EXPECT_FALSE(FileExists("UNTITLE.CWT"));
  EXPECT_EQ(program->windows.depth(), 0);

  // The screen at the name prompt: the title bar over the typed text.
  EXPECT_EQ(CellAt(1, 1).glyph, 0xD6) << ScreenDump();  // double sides, single top
  EXPECT_EQ(CellAt(2, 1).glyph, 0xBA);
  EXPECT_EQ(view().RowBytes(2).substr(3, 75),
            "Enter text - enter <CTRL-X> on a blank line when complete - <CTRL-Y> aborts");
  EXPECT_EQ(AttrAt(2, 4), 0x4E);
  EXPECT_EQ(Row(4), "CQ cq de k1abc");
  EXPECT_EQ(AttrAt(4, 1), 0x1F);  // white on blue
  EXPECT_EQ(CellAt(11, 19).glyph, 0xD5);
  EXPECT_EQ(CellAt(13, 60).glyph, 0xBE);
  EXPECT_EQ(AttrAt(14, 19), kShadowAttr) << "shadow one column left, one row down";
  EXPECT_EQ(view().RowBytes(12).substr(20, 26), "Filename <UNTITLED.CWT>?  ") << ScreenDump();
  EXPECT_EQ(AttrAt(12, 21), 0x4E);
  EXPECT_EQ(view().cursor_row(), 12);
  EXPECT_EQ(view().cursor_col(), 46);
}

TEST_F(CreateTextFileTest, NewNamesAreTheTypedTextWithCwtInUpperCase) {
  struct Case {
    std::string text;  // what is typed, Ctrl-X line included
    std::string name;
    std::string file;
    std::string content;
  } cases[] = {
      {kEndText, "empty", "EMPTY.CWT", ""},
      {"x\r" + kEndText, "notes.txt", "NOTES.TXT.CWT", "x\r\n"},
      {"y\r" + kEndText, "sub-1", "SUB-1.CWT", "y\r\n"},
  };
  for (const Case& c : cases) {
    keys.Answer(kItem4 + c.text + c.name + "\r");
    EXPECT_FALSE(RunMenu());
    EXPECT_EQ(ReadFile(c.file), c.content) << c.name;
    EXPECT_FALSE(FileExists("UNTITLE.CWT")) << c.name;
  }
}

// The name as the learner types it reaches the disk as a Linux name: the
// folder part found in any case, "\\" between folders, blanks around the
// name dropped, letters beyond ASCII in UTF-8.
TEST_F(CreateTextFileTest, TypedNamesReachTheDiskAsLinuxNames) {
  ASSERT_EQ(mkdir((folder + "/sub").c_str(), 0755), 0);
  struct Case {
    std::string name;  // as typed, in code page 437
    std::string file;  // on the disk
  } cases[] = {
      {"sub/notes", "sub/NOTES.CWT"}, {"sub\\back", "sub/BACK.CWT"},  {"SUB\\Upper", "sub/UPPER.CWT"},
      {"  padded\t ", "PADDED.CWT"},  {"caf\x82", "CAF\xC3\xA9.CWT"},
  };
  for (const Case& c : cases) {
    keys.Answer(kItem4 + "t\r" + kEndText + c.name + "\r");
    EXPECT_FALSE(RunMenu());
    EXPECT_EQ(FileBytes(c.file), "t\r\n") << c.name;
    EXPECT_FALSE(FileExists("UNTITLE.CWT")) << c.name;
  }
  EXPECT_EQ(FileNames(), (std::vector<std::string>{"CAF\xC3\xA9.CWT", "DEFAULT.VAL", "PADDED.CWT",
                                                   "TONELARK.SCR", "sub"}));

  // Only blanks: no name given, the text stays in the working file.
  keys.Answer(kItem4 + "kept\r" + kEndText + "   \r");
  EXPECT_FALSE(RunMenu());
  EXPECT_EQ(ReadFile("UNTITLE.CWT"), "kept\r\n");
}

TEST_F(CreateTextFileTest, TakenNameGivesTheNoticeAndTheNameIsAskedAgain) {
  WriteFile("TAKEN.CWT", "mine\r\n");
  bool notice = false;
  WhenShown("FILE ALREADY EXISTS", [&] { notice = true; });
  keys.Answer(kItem4 + "new text\r" + kEndText + "taken\r" + "fresh\r");
  EXPECT_FALSE(RunMenu());
  EXPECT_TRUE(notice);
  EXPECT_EQ(ReadFile("TAKEN.CWT"), "mine\r\n");
  EXPECT_EQ(ReadFile("FRESH.CWT"), "new text\r\n");
  EXPECT_FALSE(FileExists("UNTITLE.CWT"));
  EXPECT_EQ(program->windows.depth(), 0);
  // Two beeps for the taken name.
  int beeps = 0;
  for (const ToneEvent& e : speaker.timeline()) {
    beeps += e.hz == 800 && e.ticks > 4;
  }
  EXPECT_EQ(beeps, 2);
}

TEST_F(CreateTextFileTest, EnterDuringTheNoticeAnswersTheNewPromptWithAnEmptyName) {
  WriteFile("TAKEN.CWT", "mine\r\n");
  WhenShown("FILE ALREADY EXISTS", [&] { keys.TypeAt(clock.Now() + 1, kEnter); });
  // "other" would be a new name if the prompt were still open for it.
  keys.Answer(kItem4 + "new text\r" + kEndText + "taken\r" + "other\r");
  EXPECT_FALSE(RunMenu());
  EXPECT_EQ(ReadFile("UNTITLE.CWT"), "new text\r\n");
  EXPECT_EQ(ReadFile("TAKEN.CWT"), "mine\r\n");
  EXPECT_FALSE(FileExists("OTHER.CWT"));
  EXPECT_EQ(program->windows.depth(), 0);
}

TEST_F(CreateTextFileTest, RetriesWithTakenNamesNeverFillTheWindowStack) {
  WriteFile("TAKEN.CWT", "");
  std::string script = kItem4 + "t\r" + kEndText;
  for (int i = 0; i < WindowKit::kMaxWindows + 2; ++i) {
    script += "taken\r";
  }
  keys.Answer(script + "last\r");
  EXPECT_FALSE(RunMenu());
  EXPECT_EQ(ReadFile("LAST.CWT"), "t\r\n");
  EXPECT_EQ(program->windows.depth(), 0);
}

TEST_F(CreateTextFileTest, EnterAloneKeepsTheTextAndTheNextVisitEmptiesIt) {
  keys.Answer(kItem4 + "kept\r" + kEndText + kEnter);
  EXPECT_FALSE(RunMenu());
  EXPECT_EQ(ReadFile("UNTITLE.CWT"), "kept\r\n");
  EXPECT_EQ(program->windows.depth(), 0);

  keys.Answer(kItem4 + kAbandon);
  EXPECT_FALSE(RunMenu());
  EXPECT_EQ(ReadFile("UNTITLE.CWT"), "");
}

TEST_F(CreateTextFileTest, CtrlYKeepsTheLinesAndAsksForNoName) {
  // After Ctrl-Y the menu has the keys: "x" is refused there and Enter
  // takes item 1, so no X.CWT can come of them.
  keys.Answer(kItem4 + "one\r" + "two\r" + kAbandon + "x\r");
  EXPECT_FALSE(RunMenu());
  EXPECT_EQ(ReadFile("UNTITLE.CWT"), "one\r\ntwo\r\n");
  EXPECT_FALSE(FileExists("X.CWT"));
  EXPECT_EQ(program->windows.depth(), 0);
  EXPECT_EQ(disk->open_files(), 0);
}

TEST_F(CreateTextFileTest, DiskFailuresReachTheErrorHandlerAndKeepTheLinesWritten) {
  struct Case {
    const char* what;
    std::function<void()> fault;
    const char* name;
    const char* message;
    const char* kept;  // nullptr: no working file at all
  } cases[] = {
      {"disk full", [this] { disk->FailWritesAfter(2, kDiskFull); }, "saved", "ERROR  61 HAS OCCURED",
       "one\r\ntwo\r\n"},
      {"write-protected", [this] { disk->FailNext(DiskOp::kCreate, kPermissionDenied); }, "saved",
       "ERROR  70 HAS OCCURED", nullptr},
      {"bad name", [] {}, "bad*name", "ERROR  64 HAS OCCURED", "one\r\ntwo\r\nthree\r\n"},
  };
  for (const Case& c : cases) {
    RemoveFile("UNTITLE.CWT");
    disk->ClearFaults();
    c.fault();
    bool shown = false;
    WhenShown(c.message, [&] { shown = true; });
    keys.Answer(kItem4 + "one\r" + "two\r" + "three\r" + kEndText + c.name + "\r");
    EXPECT_FALSE(RunMenu());
    EXPECT_TRUE(shown) << c.what;
    if (c.kept != nullptr) {
      EXPECT_EQ(ReadFile("UNTITLE.CWT"), c.kept) << c.what;
    } else {
      EXPECT_FALSE(FileExists("UNTITLE.CWT")) << c.what;
    }
    EXPECT_EQ(FileNames().size(), 2u + (c.kept != nullptr))
        << c.what << ": nothing was saved under a new name";
    EXPECT_EQ(program->windows.depth(), 0) << c.what;
    EXPECT_EQ(disk->open_files(), 0) << c.what;
  }
}

}  // namespace
}  // namespace tonelark
