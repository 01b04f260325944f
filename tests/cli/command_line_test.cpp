// The command line as a user at a shell meets it: help, version, and the
// one-line message with status 2 for whatever it cannot take.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "harness/temp_folder.h"
#include "tests/support/command_run.h"

namespace tonelark {
namespace {

// Each test gets a fresh fixture and so a folder of its own, in which the command runs; relative
// names such as a.txt are found there.
class CommandLineTest : public ::testing::Test {
 protected:
  // Passes no environment settings; tests that need TONELARK_SOUND call RunTonelark themselves.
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
    // rfind from position 0 can match only at the start, so this is a test for a prefix; the build
    // text after it is left open.
    EXPECT_EQ(version.out.rfind("tonelark 3.01 (build ", 0), 0u) << version.out;
    // The first newline must be the last character. An empty output would pass as well, since npos
    // equals size() - 1 when the size is 0, but the prefix check above already fails on it.
    EXPECT_EQ(version.out.find('\n'), version.out.size() - 1) << "one line";
    EXPECT_EQ(version.err, "");
  }
}

// Each refusal is one line naming what was wrong, then the usage hint.
void ExpectUsageError(const CommandResult& result, const std::string& command, const std::string& names) {
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.out, "");
  const std::string hint = "Run '" + command + " --help' for usage.\n";
  // Stops here when the message is shorter than the hint, as the subtraction below would wrap
  // round and substr would throw. ASSERT leaves only this function; the caller goes on to its next
  // case.
  ASSERT_GE(result.err.size(), hint.size()) << result.err;
  EXPECT_EQ(result.err.substr(result.err.size() - hint.size()), hint) << result.err;
  // What remains before the hint keeps its own newline, which the one-line check below counts on.
  const std::string first = result.err.substr(0, result.err.size() - hint.size());
  EXPECT_EQ(first.rfind(command + ": ", 0), 0u) << first;
  EXPECT_EQ(first.find('\n'), first.size() - 1) << "one line: " << first;
  // Looked for anywhere in the line, so a case may give only part of the message, as the one with
  // TONELARK_SOUND 'loud' does.
  EXPECT_NE(first.find(names), std::string::npos) << first;
}

// Every refusal of the parser, in this program's words, with the command it
// names and its status; each is one line and the usage hint.
TEST_F(CommandLineTest, EachParserMessageIsOneLineWithStatusTwo) {
  // The tail of every unknown-command message. A command added to the program changes this list.
  const std::string commands = "; the commands are render, send, copy, key, calls, icr, stats and help";
  struct Case {
    std::vector<std::string> args;
    std::string command;
    std::string message;
    // The default lets most cases leave the environment out.
    std::vector<std::pair<std::string, std::string>> env = {};
  };
  // The expected text names an option by its long form even when the short one was typed: -f high
  // is reported as --hz. Values that parse but lie out of range have a message of their own, as 61
  // does just past the limit of 60.
  const std::vector<Case> cases = {
      {{"--bogus"}, "tonelark", "unknown option '--bogus'"},
      {{"-w", "20"}, "tonelark", "unknown option '-w'"},
      {{"trainer"}, "tonelark", "unknown command 'trainer'" + commands},
      {{"help", "bogus"}, "tonelark", "unknown command 'bogus'" + commands},
      {{"send", "-x"}, "tonelark send", "unknown option '-x'"},
      {{"stats", "extra"}, "tonelark stats", "unexpected argument 'extra'"},
      {{"help", "render", "extra"}, "tonelark help", "unexpected argument 'extra'"},
      {{"render", "a.txt"}, "tonelark render", "--output is required"},
      {{"render", "a.txt", "-o"}, "tonelark render", "--output needs a value"},
      {{"send", "--wpm"}, "tonelark send", "--wpm needs a value"},
      {{"send", "-f", "high"}, "tonelark send", "--hz: 'high' is no number"},
      {{"copy", "--groups", "abc"}, "tonelark copy", "--groups: 'abc' is no whole number"},
      {{"copy", "--koch", "99"}, "tonelark copy", "--koch: 99 is not from 1 to 40"},
      {{"copy", "--koch", "3", "--chars", "E"},
       "tonelark copy",
       "--chars and --koch cannot be given together"},
      {{"render", "-o", "x.opus", "--rate", "22050", "a.txt"},
       "tonelark render",
       "cannot write 'x.opus': this system's libsndfile does not write .opus files at 22050 Hz"},
      {{"send", "--volume", "61"}, "tonelark send", "--volume: 61 is not from 2 to 60"},
      {{"send"},
       "tonelark send",
       "TONELARK_SOUND is 'bogus': it takes off (no sound) or alsa (ALSA, not the sound server), or is left "
       "unset",
       {{"TONELARK_SOUND", "bogus"}}},
      {{"copy"}, "tonelark copy", "TONELARK_SOUND is 'loud'", {{"TONELARK_SOUND", "loud"}}},
  };
  // Gives the render cases a real input, so a refusal comes from their options and not from a
  // lacking file. The temporary stream closes at the end of this statement, so the text is on disk
  // before the first run.
  std::ofstream(folder_.path() + "/a.txt") << "e\n";
  for (const Case& c : cases) {
    std::string line;
    for (const std::string& arg : c.args) {
      line += " " + arg;
    }
    SCOPED_TRACE("tonelark" + line);
    // Calls RunTonelark directly because Run cannot pass the case's environment.
    ExpectUsageError(RunTonelark({folder_.path(), c.args, "", c.env}), c.command, c.message);
  }
}

// The trainer itself refuses a TONELARK_SOUND it does not know before it
// takes the terminal.
TEST_F(CommandLineTest, TheTrainerNamesABadSoundSettingWithStatusTwo) {
  // No arguments at all starts the trainer rather than a command.
  const CommandResult result = RunTonelark({folder_.path(), {}, "", {{"TONELARK_SOUND", "pulse"}}});
  EXPECT_EQ(result.status, 2);
  // The prefix ends with the colon, so the wording of the reason after it is free.
  EXPECT_EQ(result.err.rfind("tonelark: TONELARK_SOUND is 'pulse': ", 0), 0u) << result.err;
  // One line in all: unlike the commands' refusals, this one has no usage hint after it.
  EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
}

TEST_F(CommandLineTest, HelpNamesTheProgramOrOneCommand) {
  struct Case {
    std::vector<std::string> args;
    std::string usage;
  };
  const std::vector<Case> cases = {
      {{"help"}, "Usage: tonelark [OPTIONS] [SUBCOMMAND]"},
      {{"help", "render"}, "Usage: tonelark render [OPTIONS] [FILE]"},
      {{"help", "stats"}, "Usage: tonelark stats [OPTIONS]"},
      {{"render", "--help"}, "Usage: tonelark render [OPTIONS] [FILE]"},
  };
  for (const Case& c : cases) {
    // The last argument is enough to tell the cases apart: help, render, stats and --help.
    SCOPED_TRACE(c.args.back());
    const CommandResult help = Run(c.args);
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    // The newline makes the usage line end there. Without it, "tonelark stats [OPTIONS]" would
    // also match a line that went on with [FILE].
    EXPECT_NE(help.out.find(c.usage + "\n"), std::string::npos) << help.out;
  }
  // Both ways of asking must print the same text, so the checks below need only the help form.
  EXPECT_EQ(Run({"help", "copy"}).out, Run({"copy", "--help"}).out);
  // The parser's own words stay out of the help.
  for (const char* command : {"render", "send", "copy"}) {
    SCOPED_TRACE(command);
    const std::string help = Run({"help", command}).out;
    // Type names, ranges and relations in the parser's own notation; a single one anywhere in the
    // help fails the test.
    for (const char* leak : {"REQUIRED", "Excludes", ":INT", ":FLOAT", "in ["}) {
      EXPECT_EQ(help.find(leak), std::string::npos) << leak << " in\n" << help;
    }
    // These match the exact spacing and punctuation, so a change of the help's layout or of the
    // figures quoted at 20 has to be made here too.
    EXPECT_NE(help.find("-w,--wpm WPM"), std::string::npos) << help;
    EXPECT_NE(help.find("-f,--hz HZ"), std::string::npos) << help;
    EXPECT_NE(help.find("(51.4 ms at 20)"), std::string::npos) << help;
    EXPECT_NE(help.find("(60 ms at 20)"), std::string::npos) << help;
  }
}

}  // namespace
}  // namespace tonelark
