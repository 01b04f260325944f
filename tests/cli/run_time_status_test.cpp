// How each command ends when something fails while it runs, as a script
// sees it: no sound device, a standard output that is full or closed, and
// Ctrl-C. A failure is one line on stderr and status 1; a stop ends the
// program by its signal (128 + its number). Copy practice and the trainer
// need a terminal, so their cases are in tests/smoke/.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness/temp_folder.h"
#include "tests/support/command_run.h"

namespace tonelark {
namespace {

constexpr char kFull[] = "cannot write to standard output: No space left on device\n";
constexpr char kClosed[] = "cannot write to standard output: Bad file descriptor\n";
constexpr char kSilentEcho[] =
    "tonelark send: Sound is off (TONELARK_SOUND=off); the text is echoed at its pace.\n";

TEST(RunTimeStatusTest, EachCommandFailsOrStopsAsAScriptExpects) {
  TempFolder folder("tonelark-status");
  const std::vector<std::pair<std::string, std::string>> home = {{"HOME", folder.path()},
                                                                 {"XDG_DATA_HOME", ""}};
  struct Case {
    const char* what;
    std::vector<std::string> args;
    StdoutTo stdout_to;
    std::vector<std::pair<std::string, std::string>> env;
    double interrupt_after_seconds;
    int status;
    std::string err;  // all of stderr; "" leaves it unchecked
  };
  const std::string kLong = "PARIS PARIS PARIS PARIS PARIS\n";
  const std::vector<Case> cases = {
      {"--help, stdout full", {"--help"}, StdoutTo::kFull, {}, 0, 1, std::string("tonelark: ") + kFull},
      {"--version, stdout closed",
       {"--version"},
       StdoutTo::kClosed,
       {},
       0,
       1,
       std::string("tonelark: ") + kClosed},
      {"render --help, stdout full",
       {"render", "--help"},
       StdoutTo::kFull,
       {},
       0,
       1,
       std::string("tonelark render: ") + kFull},
      {"stats, stdout full", {"stats"}, StdoutTo::kFull, home, 0, 1, std::string("tonelark stats: ") + kFull},
      {"stats, stdout closed",
       {"stats"},
       StdoutTo::kClosed,
       home,
       0,
       1,
       std::string("tonelark stats: ") + kClosed},
      {"send, stdout full",
       {"send", "--wpm", "99"},
       StdoutTo::kFull,
       {},
       0,
       1,
       kSilentEcho + std::string("tonelark send: ") + kFull},
      {"send, stdout closed",
       {"send", "--wpm", "99"},
       StdoutTo::kClosed,
       {},
       0,
       1,
       kSilentEcho + std::string("tonelark send: ") + kClosed},
      {"send, no sound device",
       {"send", "--wpm", "99"},
       StdoutTo::kCaptured,
       NoSoundAnywhere(folder.path()),
       0,
       1,
       ""},
      {"send, Ctrl-C", {"send", "--wpm", "5"}, StdoutTo::kCaptured, {}, 1, 130, kSilentEcho},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CommandRun run{folder.path(), c.args, kLong, c.env};
    run.stdout_to = c.stdout_to;
    run.interrupt_after_seconds = c.interrupt_after_seconds;
    const CommandResult result = RunTonelark(run);
    EXPECT_EQ(result.status, c.status) << result.err;
    if (!c.err.empty()) {
      EXPECT_EQ(result.err, c.err);
    }
  }
}

}  // namespace
}  // namespace tonelark
