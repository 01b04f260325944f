// `tonelark copy` and `tonelark stats` as a user at a shell meets them: the
// refusals that come before the terminal is taken, and the statistics of a
// history folder under XDG_DATA_HOME.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "harness/temp_folder.h"
#include "tests/support/command_run.h"

namespace tonelark {
namespace {

// Runs the real `tonelark` command in a temporary folder and checks its exit status, standard
// output and standard error as literal text. A test first lays down a history file where it needs
// one, then runs the command with XDG_DATA_HOME pointing inside the temporary folder, so the
// history read is the one the test wrote. That data folder does not exist until a test makes it,
// which lets the test of refusals prove that nothing was created.
class CopyCommandTest : public ::testing::Test {
 protected:
  CommandResult Run(std::vector<std::string> args) {
    return RunTonelark({folder_.path(), std::move(args), "", {{"XDG_DATA_HOME", data_home_}}});
  }
  // Makes the folder first, since an ofstream does not create one. The stream is a temporary that
  // closes at the end of its statement, so the text is on disk before the next Run. A second call
  // replaces the earlier history.
  void WriteHistory(const std::string& text) {
    std::filesystem::create_directories(data_home_ + "/tonelark");
    std::ofstream(data_home_ + "/tonelark/copy-history", std::ios::binary) << text;
  }

  TempFolder folder_{"tonelark-copy-cli"};
  // Initialised from folder_, so it must stay declared after it: members are built in declaration
  // order.
  std::string data_home_ = folder_.path() + "/data";
};

TEST_F(CopyCommandTest, BadCountsAndCharactersAreOneLineWithStatusTwo) {
  struct Case {
    std::vector<std::string> args;
    // Text that must occur somewhere in the first line of the error. Some rows give only the
    // option's name and so leave the rest of the wording free.
    const char* names;
  };
  const std::vector<Case> cases = {
      {{"copy", "--chars", "EI!"}, "--chars: '!' is not a character"},
      {{"copy", "--chars", ""}, "--chars: no characters given"},
      {{"copy", "--groups", "0"}, "--groups"},
      {{"copy", "--group-size", "0"}, "--group-size"},
      {{"copy", "--group-size", "11"}, "--group-size"},
      {{"copy", "--koch", "0"}, "--koch"},
      {{"copy", "--koch", "41"}, "--koch"},
      {{"copy", "--koch", "3", "--chars", "E"}, "--chars and --koch cannot be given together"},
      {{"copy", "--groups", "abc"}, "--groups: 'abc' is no whole number"},
      {{"copy", "--wpm", "200"}, "--wpm"},
      {{"copy", "--words", "--chars", "E"}, "--chars and --words cannot be given together"},
      {{"copy", "--calls", "--group-size", "3"}, "--group-size and --calls cannot be given together"},
      {{"copy", "--words", "--calls"}, "--words and --calls cannot be given together"},
      {{"copy", "--echo-delay", "2.5"}, "--echo-delay"},
      {{"copy", "--echo-delay", "-1"}, "--echo-delay"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    const CommandResult result = Run(c.args);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    // Cuts out the first line with its newline. Without a newline, npos + 1 wraps to 0, the line
    // comes out empty and the prefix check below fails.
    const std::string first = result.err.substr(0, result.err.find('\n') + 1);
    // rfind with position 0 can match only at the very start, so this asks whether the line begins
    // with the command's name.
    EXPECT_EQ(first.rfind("tonelark copy: ", 0), 0u) << result.err;
    EXPECT_NE(first.find(c.names), std::string::npos) << result.err;
    // Comparing all that remains, not searching in it, proves the complaint took one line and only
    // the usage hint follows.
    EXPECT_EQ(result.err.substr(first.size()), "Run 'tonelark copy --help' for usage.\n");
  }
  // Checked once after the loop: the folder was never made by the fixture, so a single refused run
  // that created it would show here.
  EXPECT_FALSE(std::filesystem::exists(data_home_)) << "nothing is made for a refused session";
}

TEST_F(CopyCommandTest, StatsOfAnEmptyHistorySaySoWithStatusZero) {
  const CommandResult none = Run({"stats"});
  EXPECT_EQ(none.status, 0);
  EXPECT_EQ(none.out, "No copy practice yet: the history holds no session.\n");
  // A history holding only its comment line counts as no session and must read the same as no file
  // at all.
  WriteHistory("# Tonelark copy practice: one session a line\n");
  EXPECT_EQ(Run({"stats"}).out, none.out);
}

TEST_F(CopyCommandTest, StatsCountEverySessionAndTheLastFive) {
  // The first session is the sixth from the end, so it counts in the left column only. E is 0/10
  // there and 4/4 in each of the five later ones: 20/30 over all, 20/20 in the last five. T was
  // sent only in the first, hence the dash.
  std::string history = "t1 wpm=20 groups=2/2 E=0/10 T=10/10\n";
  for (int i = 2; i <= 6; ++i) {
    history += "t" + std::to_string(i) + " wpm=20 groups=1/1 E=4/4 A=1/2\n";
  }
  // The last line is no session. The table must still say 6, and the last five must still be
  // sessions 2 to 6.
  WriteHistory(history + "what is this\n");
  const CommandResult stats = Run({"stats"});
  EXPECT_EQ(stats.status, 0) << stats.err;
  // "tonelark stats: " is 16 characters long, so the warning has to come straight after that
  // prefix.
  EXPECT_EQ(stats.err.find("warning"), 16u) << "the damaged line is warned about: " << stats.err;
  const std::string table =
      "6 sessions of copy practice\n"
      "\n"
      "char  all sessions    last five\n"
      "  E      20/30    67%     20/20   100%  ####################\n"
      "  T      10/10   100%        -\n"
      "  A       5/10    50%      5/10    50%  ##########..........\n"
      "  all    35/50    70%     25/30    83%\n";
  EXPECT_EQ(stats.out.substr(0, table.size()), table);
  // 34 is the length of the expected heading with its leading and closing newline. Change the
  // heading and this number must change too.
  EXPECT_EQ(stats.out.substr(table.size(), 34), "\ncopy: accuracy and speed per day\n")
      << "the chart follows";
}

TEST_F(CopyCommandTest, StatsChartEveryDrillAndWarnOfDrillLinesThatCannotBeRead) {
  // Only the second line is damaged: 9 right out of 4 sent. The last names a drill the command
  // does not know, which is passed over without being counted as damage.
  WriteHistory(
      "2026-12-21T18:00:00Z drill=calls wpm=20 calls=4/4 right=3 score=3213 top=21\n"
      "2026-12-21T19:00:00Z drill=calls wpm=20 calls=4/4 right=9 score=3213 top=21\n"
      "2026-12-22T18:00:00Z drill=icr wpm=20 chars=1/1 react=200 E=300\n"
      "2026-12-22T19:00:00Z drill=later wpm=20\n");
  const CommandResult stats = Run({"stats"});
  EXPECT_EQ(stats.status, 0) << stats.err;
  EXPECT_NE(stats.err.find("1 damaged line(s) left out"), std::string::npos)
      << "more right than sent, and not the drill of a later version: " << stats.err;
  // Drill lines are no copy sessions, so this sentence still appears although the charts of the
  // two drills are printed as well.
  EXPECT_NE(stats.out.find("No copy practice yet"), std::string::npos) << stats.out;
  EXPECT_NE(stats.out.find("calls: calls right and top speed per day\n  2026-12-21  "), std::string::npos);
  EXPECT_NE(stats.out.find("icr: accuracy and speed per day\n  2026-12-22  "), std::string::npos);
  const CommandResult both = Run({"stats", "--csv", "--json"});
  EXPECT_EQ(both.status, 2);
  EXPECT_NE(both.err.find("--csv and --json cannot be given together"), std::string::npos) << both.err;
}

// The same history in plain sentences, by --plain or by ACCESSIBLE.
TEST_F(CopyCommandTest, PlainStatsAreSentences) {
  // The same six sessions as in the table test, without the damaged line, so the figures in the
  // sentences can be checked against that table.
  std::string history = "t1 wpm=20 groups=2/2 E=0/10 T=10/10\n";
  for (int i = 2; i <= 6; ++i) {
    history += "t" + std::to_string(i) + " wpm=20 groups=1/1 E=4/4 A=1/2\n";
  }
  WriteHistory(history);
  const std::string want =
      "6 sessions of copy practice.\n"
      "Each character over all sessions, then over the last five:\n"
      "E: 20 of 30 right, 67 percent; last five: 20 of 20 right, 100 percent.\n"
      "T: 10 of 10 right, 100 percent; last five: none sent.\n"
      "A: 5 of 10 right, 50 percent; last five: 5 of 10 right, 50 percent.\n"
      "All characters: 35 of 50 right, 70 percent; last five: 25 of 30 right, 83 percent.\n";
  const CommandResult flag = Run({"stats", "--plain"});
  EXPECT_EQ(flag.status, 0) << flag.err;
  EXPECT_EQ(flag.out, want);
  // Calls RunTonelark directly because Run sets XDG_DATA_HOME alone. No --plain is passed, so the
  // sentences can come only from ACCESSIBLE.
  const CommandResult accessible =
      RunTonelark({folder_.path(), {"stats"}, "", {{"XDG_DATA_HOME", data_home_}, {"ACCESSIBLE", "1"}}});
  EXPECT_EQ(accessible.out, want);
}

// Counts too wide for the usual columns widen them, so every figure still
// stands under its heading and apart from its percentage.
TEST_F(CopyCommandTest, StatsColumnsWidenToTheirLargestCount) {
  // E sums to 99999 + 1 = 100000, one digit more than either session holds, so the width must come
  // from the sums. With two sessions in all, the last five cover both and the two columns agree.
  // The total, 100008 of 100014, rounds to 100%.
  WriteHistory("t1 wpm=20 groups=1/1 E=99999/99999 T=5/10\nt2 wpm=20 groups=1/1 E=1/1 A=3/4\n");
  const CommandResult stats = Run({"stats"});
  EXPECT_EQ(stats.status, 0) << stats.err;
  const std::string table =
      "2 sessions of copy practice\n"
      "\n"
      "char  all sessions        last five\n"
      "  E    100000/100000 100%   100000/100000 100%  ####################\n"
      "  T         5/10      50%        5/10      50%  ##########..........\n"
      "  A         3/4       75%        3/4       75%  ###############.....\n"
      "  all  100008/100014 100%   100008/100014 100%\n";
  EXPECT_EQ(stats.out.substr(0, table.size()), table) << "the chart follows the table";
}

TEST_F(CopyCommandTest, AnUnreadableHistoryFailsStatsByName) {
  // A folder in the file's place cannot be read as a file by anyone, whereas taking away read
  // permission would not stop root.
  std::filesystem::create_directories(data_home_ + "/tonelark/copy-history");  // a folder
  const CommandResult stats = Run({"stats"});
  EXPECT_EQ(stats.status, 1);
  EXPECT_EQ(stats.err.rfind("tonelark stats: " + data_home_ + "/tonelark/copy-history: ", 0), 0u)
      << stats.err;
}

}  // namespace
}  // namespace tonelark
