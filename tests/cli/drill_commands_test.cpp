// `tonelark calls` and `tonelark icr` as a user at a shell meets them: the
// refusals that come before the terminal is taken, and the reading of a
// file of calls.
#include "cli/drill_commands.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "cli/subcommand.h"
#include "harness/temp_folder.h"
#include "tests/support/command_run.h"

namespace tonelark {
namespace {

// Runs the drill commands in a temporary folder and checks status and error text, with
// XDG_DATA_HOME kept inside that folder. Files of calls are written there and named without a
// path, so they are found only because the command runs in it. The last test skips the command and
// hands text straight to the parser.
class DrillCommandsTest : public ::testing::Test {
 protected:
  CommandResult Run(std::vector<std::string> args) {
    return RunTonelark({folder_.path(), std::move(args), "", {{"XDG_DATA_HOME", folder_.path() + "/data"}}});
  }
  TempFolder folder_{"tonelark-drills-cli"};
};

TEST_F(DrillCommandsTest, BadValuesAreOneLineWithStatusTwo) {
  // The first call is good, so the error has to count lines and name the second.
  std::ofstream(folder_.path() + "/bad.txt") << "K1ABC\nDL1.X\n";
  // Lines of blanks alone hold no call. The file can be read, so this is a usage error with status
  // 2, unlike a missing file, which gives status 1.
  std::ofstream(folder_.path() + "/empty.txt") << "\n  \n";
  struct Case {
    std::vector<std::string> args;
    const char* names;
  };
  // The ranges fail in three ways: the ends reversed, no dash, and a low end of 10 that is refused
  // although the order is right.
  const std::vector<Case> cases = {
      {{"calls", "--calls", "0"}, "--calls"},
      {{"calls", "--step", "0"}, "--step"},
      {{"calls", "--hz-range", "900-500"}, "--hz-range: '900-500' is not LOW-HIGH"},
      {{"calls", "--hz-range", "500"}, "--hz-range"},
      {{"calls", "--hz-range", "10-500"}, "--hz-range"},
      {{"calls", "--file", "bad.txt"}, "line 2: 'DL1.X'"},
      {{"calls", "--file", "empty.txt"}, "no call in the file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    const CommandResult result = Run(c.args);
    EXPECT_EQ(result.status, 2);
    const std::string first = result.err.substr(0, result.err.find('\n') + 1);
    const std::string command = "tonelark " + c.args.front();
    EXPECT_EQ(first.rfind(command + ": ", 0), 0u) << result.err;
    EXPECT_NE(first.find(c.names), std::string::npos) << result.err;
    EXPECT_EQ(result.err.substr(first.size()), "Run '" + command + " --help' for usage.\n");
  }
}

TEST_F(DrillCommandsTest, AMissingFileOfCallsIsAFailure) {
  const CommandResult result = Run({"calls", "--file", "nowhere.txt"});
  EXPECT_EQ(result.status, 1);
  // The whole of standard error is compared, so a usage hint after this line would fail the test.
  EXPECT_EQ(result.err, "tonelark calls: nowhere.txt: cannot be read.\n");
}

TEST(CallsFileTest, OneCallALineUpperCasedBlanksDropped) {
  // Covers a CRLF ending, an empty line, blanks on both sides of a call and a slash inside one,
  // which must be kept.
  EXPECT_EQ(ParseCallsFile("k1abc\r\n\n  W1AW/P  \n", CodeTables{}),
            (std::vector<std::string>{"K1ABC", "W1AW/P"}));
  EXPECT_THROW(ParseCallsFile("K1ABCDEFGHIJK\n", CodeTables{}), UsageError) << "13 characters";
}

}  // namespace
}  // namespace tonelark
