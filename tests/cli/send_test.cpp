// tonelark send with no terminal, as in a pipe: the echo on stdout, one
// line on stderr saying the sound is off, no sound device, Ctrl-C, and the
// refusals.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "harness/temp_folder.h"
#include "tests/support/command_run.h"

namespace tonelark {
namespace {

class SendTest : public ::testing::Test {
 protected:
  CommandResult Run(CommandRun run) {
    run.folder = folder_.path();
    return RunTonelark(run);
  }

  TempFolder folder_{"tonelark-send"};
};

// Each character as the trainer shows it while keying: itself, a prosign
// substitute as its name, one the table lacks (here "é" in UTF-8 and "#")
// as a blank, and a line end for the blank that ends each line.
TEST_F(SendTest, EchoesEachCharacterAsTheTrainerShowsIt) {
  const CommandResult result = Run({"", {"send", "--wpm", "99"}, "cq [ de\r\n\xC3\xA9#k\n", {}});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "cq  BT  de\n  k\n");
  EXPECT_EQ(result.err,
            "tonelark send: Sound is off (TONELARK_SOUND=off); the text is echoed at its pace.\n");
}

TEST_F(SendTest, ReadsANamedFileWithTheSettingsOfDefaultValHere) {
  std::ofstream(folder_.path() + "/DEFAULT.VAL", std::ios::binary)
      << "800,99,1,10,400,1200,10,30,\"Off\",0\r\n";
  std::ofstream(folder_.path() + "/notes.txt", std::ios::binary) << "73";
  const CommandResult result = Run({"", {"send", "notes.txt"}, "", {}});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "73\n");
}

// No sound anywhere: a script must see that nothing was keyed, so one line
// says so and the status is 1 before anything is echoed; the sound
// libraries say nothing.
TEST_F(SendTest, WithoutASoundDeviceItFailsBeforeEchoing) {
  const CommandResult result = Run({"", {"send", "--wpm", "99"}, "e e\n", NoSoundAnywhere(folder_.path())});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err.rfind("tonelark send: Sound is off: ", 0), 0u) << result.err;
  EXPECT_NE(result.err.find("TONELARK_SOUND=off"), std::string::npos)
      << "names the way to go on: " << result.err;
  EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << "one line: " << result.err;
}

// A text of about a minute at 5 wpm, stopped after a second: the shell
// sees the program ended by SIGINT (status 130), and the echo stops where
// the keying did.
TEST_F(SendTest, CtrlCStopsItByTheSignal) {
  CommandRun run{"", {"send", "--wpm", "5"}, "PARIS PARIS PARIS PARIS PARIS\n", {}};
  run.interrupt_after_seconds = 1;
  const CommandResult result = Run(run);
  EXPECT_EQ(result.status, 130);
  EXPECT_FALSE(result.out.empty());
  EXPECT_LT(result.out.size(), 10u) << result.out;
  EXPECT_EQ(result.out.back(), '\n') << "the echo ends its line";
}

TEST_F(SendTest, RefusalsNameTheirCause) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{"send", "--hz", "100"}, 2, "tonelark send: --hz: 100 is not from 200 to 1500\n"},
      {{"send", "--rate", "8000"}, 2, "tonelark send: unknown option '--rate'\n"},
      {{"send", "-o", "x.wav"}, 2, "tonelark send: unknown option '-o'\n"},
      {{"send", "missing.txt"}, 1, "tonelark send: cannot read 'missing.txt': No such file or directory\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    const CommandResult result = Run({"", c.args, "", {}});
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.out, "");
    const std::string hint = c.status == 2 ? "Run 'tonelark send --help' for usage.\n" : "";
    EXPECT_EQ(result.err, c.message + hint);
  }
  EXPECT_TRUE(NamesIn(folder_.path()).empty());
}

}  // namespace
}  // namespace tonelark
