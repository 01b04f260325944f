// The command line as a user at a shell meets it: help, version, and the
// one-line message with status 2 for whatever it cannot take.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness/temp_folder.h"
#include "tests/support/command_run.h"

namespace tonelark {
namespace {

class CommandLineTest : public ::testing::Test {
 protected:
  CommandResult Run(std::vector<std::string> args, std::string input = "") {
    return RunTonelark({folder_.path(), std::move(args), std::move(input), {}});
  }

  TempFolder folder_{"tonelark-cli"};
};

TEST_F(CommandLineTest, HelpAndVersionGoToStdoutWithStatusZero) {
  for (const char* flag : {"--help", "-h"}) {
    SCOPED_TRACE(flag);
    const CommandResult help = Run({flag});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Usage: tonelark"), std::string::npos) << help.out;
    EXPECT_EQ(help.err, "");
  }
  for (const char* flag : {"--version", "-V"}) {
    SCOPED_TRACE(flag);
    const CommandResult version = Run({flag});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("tonelark 3.01 (build ", 0), 0u) << version.out;
    EXPECT_EQ(version.out.find('\n'), version.out.size() - 1) << "one line";
    EXPECT_EQ(version.err, "");
  }
}

// Each refusal is one line naming what was wrong, then the usage hint.
void ExpectUsageError(const CommandResult& result, const std::string& command, const std::string& names) {
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.out, "");
  const std::string hint = "Run '" + command + " --help' for usage.\n";
  ASSERT_GE(result.err.size(), hint.size()) << result.err;
  EXPECT_EQ(result.err.substr(result.err.size() - hint.size()), hint) << result.err;
  const std::string first = result.err.substr(0, result.err.size() - hint.size());
  EXPECT_EQ(first.rfind(command + ": ", 0), 0u) << first;
  EXPECT_EQ(first.find('\n'), first.size() - 1) << "one line: " << first;
  EXPECT_NE(first.find(names), std::string::npos) << first;
}

TEST_F(CommandLineTest, UnknownOptionsAndArgumentsAreRefusedByName) {
  ExpectUsageError(Run({"--bogus"}), "tonelark", "unknown option '--bogus'");
  ExpectUsageError(Run({"trainer"}), "tonelark", "unexpected argument 'trainer'");
}

}  // namespace
}  // namespace tonelark
