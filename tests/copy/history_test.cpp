// The copy history file: its lines, damaged ones kept as they stand, where
// it lives, and its rewrite, which never harms the old file whatever the
// disk does.
#include "copy/history.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "copy/stats_table.h"
#include "harness/temp_folder.h"
#include "platform/posix/posix_disk.h"
#include "platform/sim/faulty_disk.h"

namespace tonelark {
namespace {

// Checks the copy history from single lines up to saves by several processes at once.
// FormatSession and ParseSession turn a session into a line and back, ParseHistory sorts lines
// into copy sessions, sending sessions and damaged ones, and ReadHistory and SaveSession carry the
// text through a Disk. The file tests work in a temporary folder, through a disk that can be told
// to fail, and compare the bytes left behind. A save returns nothing on success and the reason on
// failure, so EXPECT_FALSE there means that it worked.
SessionRecord Session(const std::string& at, int right_e, int sent_e) {
  SessionRecord s;
  s.startedAt = at;
  s.wpm = 18.5f;
  s.kochLevel = 2;
  s.groupsDone = 4;
  s.groupsPlanned = 4;
  s.perChar['E'] = {right_e, sent_e};
  s.perChar['T'] = {10, 10};
  return s;
}

TEST(HistoryLineTest, ASessionReadsBackAsWritten) {
  const SessionRecord s = Session("2026-12-23T17:45:12Z", 8, 10);
  const std::string line = FormatSession(s);
  EXPECT_EQ(line, "2026-12-23T17:45:12Z wpm=18.5 koch=2 groups=4/4 E=8/10 T=10/10");
  // The line has no total to read back; each character's right and sent counts return in perChar.
  const std::optional<SessionRecord> back = ParseSession(line);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->startedAt, s.startedAt);
  EXPECT_FLOAT_EQ(back->wpm, 18.5f);
  EXPECT_EQ(back->kochLevel, 2);
  EXPECT_EQ(back->groupsDone, 4);
  EXPECT_EQ(back->perChar, s.perChar);
  // Punctuation keys its own field; fields not known yet are passed over.
  const std::optional<SessionRecord> marks = ParseSession("t wpm=20 groups=1/2 /=1/2 ,=0/1 later=x");
  ASSERT_TRUE(marks);
  EXPECT_EQ(marks->perChar.at('/'), (Tally{1, 2}));
  EXPECT_EQ(marks->kochLevel, 0);
  EXPECT_FALSE(marks->completed());
}

TEST(HistoryLineTest, DamagedLinesAreCountedAndKeptAsTheyStand) {
  const std::string text =
      "# header\r\n"
      "t1 wpm=20 groups=1/1 E=5/5\r\n"
      "\n"
      "t2 wpm=20 groups=1/1 E=6/5\n"        // more right than sent
      "wpm=20 groups=1/1\n"                 // no start time
      "t3 groups=1/1 E=1/1\n"               // no speed
      "t4 wpm=20 groups=1/1 E=1/1 E=1/1\n"  // a character twice
      "t5 wpm=20 groups=2/2 E=9/10";        // torn off before its line end
  const History history = ParseHistory(text);
  // The header and the empty line count among the 8 lines but not among the damaged ones. The
  // carriage returns do not keep t1 from being read.
  EXPECT_EQ(history.lines.size(), 8u);
  EXPECT_EQ(history.lines[3], "t2 wpm=20 groups=1/1 E=6/5");
  EXPECT_EQ(history.damagedLines, 4);
  ASSERT_EQ(history.sessions.size(), 2u);
  // A last line without its line end still counts when its fields are whole.
  EXPECT_EQ(history.sessions[1].startedAt, "t5");
}

// Sending practice shares the file: its lines say so, read back as sending,
// and stay out of what copy practice draws its weights and levels from.
TEST(HistoryLineTest, SendingSessionsAreKeptApartFromCopySessions) {
  const std::string sending = "2026-12-29T21:00:00Z kind=sending wpm=17.5 groups=2/3 E=3/4 T=1/1";
  const std::optional<SessionRecord> record = ParseSession(sending);
  ASSERT_TRUE(record);
  EXPECT_TRUE(record->sending);
  EXPECT_EQ(FormatSession(*record), sending);
  const History history =
      ParseHistory("2026-12-29T20:00:00Z wpm=20 koch=3 groups=1/1 E=1/2\n" + sending + "\n");
  ASSERT_EQ(history.sessions.size(), 1u);
  ASSERT_EQ(history.sendingSessions.size(), 1u);
  // Had the sending line been added in, E would stand at 4/6 instead of 1/2.
  EXPECT_EQ(AllTallies(history).at('E'), (Tally{1, 2}));
  EXPECT_EQ(history.damagedLines, 0);
  const std::string stats = SendingStatsTable(history, CodeTables{});
  EXPECT_NE(stats.find("1 session of sending practice"), std::string::npos) << stats;
  EXPECT_NE(stats.find("  E       3/4     75%"), std::string::npos) << stats;
}

TEST(HistoryLineTest, DrillAndSendingLinesAreReadApartFromCopySessions) {
  // The second line has the same fields as a copy session apart from drill=, so that one field
  // must be enough to keep it out. Drill lines stay among the lines and are not counted as
  // damaged.
  const History history = ParseHistory(
      "t1 drill=calls wpm=20 calls=3/3 right=2 score=2520 top=20\n"
      "t2 drill=icr wpm=20 groups=1/1 E=5/5\n"
      "t3 wpm=20 groups=1/1 E=5/5\n"
      "t4 kind=sending wpm=18 groups=1/1 E=1/1\n");
  EXPECT_EQ(history.lines.size(), 4u);
  ASSERT_EQ(history.sendingSessions.size(), 1u);
  EXPECT_EQ(history.sendingSessions[0].startedAt, "t4");
  EXPECT_EQ(history.damagedLines, 0);
  ASSERT_EQ(history.sessions.size(), 1u) << "a drill's figures never reach copy practice's weights";
  EXPECT_EQ(history.sessions[0].startedAt, "t3");
}

TEST(HistoryFolderTest, FollowsXdgDataHomeElseTheHomeFolder) {
  EXPECT_EQ(HistoryFolder("/x/data", "/home/a"), "/x/data/tonelark");
  EXPECT_EQ(HistoryFolder(nullptr, "/home/a"), "/home/a/.local/share/tonelark");
  // An empty variable is treated like one that is not set.
  EXPECT_EQ(HistoryFolder("", "/home/a"), "/home/a/.local/share/tonelark");
  EXPECT_EQ(HistoryFolder("relative", "/home/a"), "/home/a/.local/share/tonelark") << "not absolute: ignored";
  // With neither folder known there is no place for a history, and the caller gets nullopt.
  EXPECT_EQ(HistoryFolder(nullptr, nullptr), std::nullopt);
}

TEST(HistoryTalliesTest, AllAndTheLatestSessions) {
  History history;
  for (int i = 1; i <= 7; ++i) {
    history.sessions.push_back(Session("t", i, 10));
  }
  // The right counts run from 1 to 7 and add up to 28 of 70. The latest five are 3 to 7, giving 25
  // of 50, and asking for more sessions than there are takes them all.
  EXPECT_EQ(AllTallies(history).at('E'), (Tally{28, 70}));
  EXPECT_EQ(RecentTallies(history, 5).at('E'), (Tally{25, 50}));
  EXPECT_EQ(RecentTallies(history, 50).at('E'), (Tally{28, 70}));
}

class HistoryFileTest : public ::testing::Test {
 protected:
  // Reads past the Disk, so a fault set on it cannot spoil the check. Binary mode keeps line ends
  // as they are.
  std::string Bytes(const std::string& name) const {
    std::ifstream in(folder.path() + "/" + name, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }
  void Put(const std::string& name, const std::string& bytes) {
    // The stream is a temporary that closes at the end of the statement, so the bytes are in place
    // before the next read.
    std::ofstream(folder.path() + "/" + name, std::ios::binary) << bytes;
  }
  // Reads the history and adds a session to it.
  std::optional<std::string> AddSession(Disk& through, const std::string& at) {
    const HistoryRead read = ReadHistory(through, path);
    // Only an unreadable history is a fault here; a missing one is normal before the first save.
    EXPECT_NE(read.state, HistoryState::kUnreadable) << read.problem;
    return SaveSession(through, path, Session(at, 9, 10));
  }

  // The order of these members matters: each is built from the ones above it, and they are
  // destroyed in reverse, so the folder outlives the disks that use it.
  TempFolder folder{"tonelark-history"};
  PosixDisk posix{folder.path()};
  FaultyDisk disk{posix};
  std::string path = folder.path() + "/" + kHistoryFileName;
};

TEST_F(HistoryFileTest, ANewHistoryGetsItsHeaderAndEachSessionALine) {
  EXPECT_EQ(ReadHistory(disk, path).state, HistoryState::kMissing);
  EXPECT_FALSE(AddSession(disk, "t1"));
  EXPECT_FALSE(AddSession(disk, "t2"));
  // The header is written once, by the save that creates the file.
  EXPECT_EQ(Bytes(kHistoryFileName), std::string(kHistoryHeader) + "\n" +
                                         FormatSession(Session("t1", 9, 10)) + "\n" +
                                         FormatSession(Session("t2", 9, 10)) + "\n");
  const HistoryRead read = ReadHistory(disk, path);
  EXPECT_EQ(read.state, HistoryState::kRead);
  EXPECT_EQ(read.history.sessions.size(), 2u);
}

TEST_F(HistoryFileTest, DamagedLinesAndLineEndsSurviveTheSave) {
  Put(kHistoryFileName, "t0 wpm=20 groups=1/1 E=5/5\r\n\x01garbage\xff\r\nt1 wpm=20 groups=1/1 E=4/5");
  EXPECT_FALSE(AddSession(disk, "t2"));
  // The carriage returns and odd bytes come through unchanged. The last old line lacked its line
  // end, so one is added first; otherwise the new session would run on from it and damage both.
  EXPECT_EQ(Bytes(kHistoryFileName),
            "t0 wpm=20 groups=1/1 E=5/5\r\n\x01garbage\xff\r\nt1 wpm=20 groups=1/1 E=4/5\n" +
                FormatSession(Session("t2", 9, 10)) + "\n");
}

TEST_F(HistoryFileTest, AFailingDiskLeavesTheOldHistoryWhole) {
  ASSERT_FALSE(AddSession(disk, "t1"));
  const std::string before = Bytes(kHistoryFileName);
  // The two faults strike at different moments: while the new text is being written, and when it
  // is to be saved under its name.
  const struct {
    const char* what;
    DiskOp op;
    int code;
  } kFaults[] = {
      {"full disk", DiskOp::kWrite, kDiskFull},
      {"refused save", DiskOp::kSave, kPermissionDenied},
  };
  for (const auto& fault : kFaults) {
    SCOPED_TRACE(fault.what);
    disk.FailNext(fault.op, fault.code);
    const std::optional<std::string> failure = AddSession(disk, "t2");
    ASSERT_TRUE(failure);
    EXPECT_EQ(*failure, BasicError(fault.code).what());
    EXPECT_EQ(Bytes(kHistoryFileName), before);
    // Clears what is left of a fault so that it cannot strike in the next round or in the save
    // after the loop.
    disk.ClearFaults();
  }
  EXPECT_FALSE(AddSession(disk, "t3")) << "the mended disk takes the next session";
  // The two are t1 and t3; neither failed attempt at t2 left a line.
  EXPECT_EQ(ReadHistory(disk, path).history.sessions.size(), 2u);
  EXPECT_EQ(NamesIn(folder.path()), std::vector<std::string>{kHistoryFileName}) << "nothing else left";
}

// Two sessions that both read the history when they began: each save adds
// its line to what the file holds by then, so neither loses the other's.
TEST_F(HistoryFileTest, TwoSessionsSavingInTurnBothKeepTheirLines) {
  ASSERT_FALSE(AddSession(disk, "t0"));
  const HistoryRead first_read = ReadHistory(disk, path);
  const HistoryRead second_read = ReadHistory(disk, path);
  PosixDisk other{folder.path()};  // the second trainer's own disk
  EXPECT_FALSE(SaveSession(other, path, Session("second", 9, 10)));
  // This session read the file before the other one saved. Writing back its own old copy would
  // drop the line marked second.
  EXPECT_FALSE(SaveSession(disk, path, Session("first", 9, 10)));
  const History after = ReadHistory(disk, path).history;
  ASSERT_EQ(after.sessions.size(), 3u);
  EXPECT_EQ(after.sessions[1].startedAt, "second");
  EXPECT_EQ(after.sessions[2].startedAt, "first");
  // The first read held one session, which confirms that it was out of date by the time of the
  // save.
  EXPECT_EQ(first_read.history.sessions.size(), 1u);
}

// Processes that save at the same moment, again and again: every line of
// every one of them is in the history at the end.
TEST_F(HistoryFileTest, SessionsSavingAtOnceInSeveralProcessesLoseNoLine) {
  constexpr int kProcesses = 6;
  constexpr int kSavesEach = 25;
  std::vector<pid_t> children;
  for (int child = 0; child < kProcesses; ++child) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // Each child opens its own disk, so the processes share nothing but the folder, as separate
      // trainers would.
      PosixDisk own{folder.path()};
      int failures = 0;
      for (int i = 0; i < kSavesEach; ++i) {
        // Process and round make each line's start different. A line without any character counts
        // is still a valid session.
        const std::string line = "p" + std::to_string(child) + "-" + std::to_string(i) + " wpm=20 groups=1/1";
        failures += AppendSessionLine(own, path, line) ? 1 : 0;
      }
      // _exit skips destructors and exit handlers, so the child does not tear down its copy of the
      // fixture or go on with the tests. The status carries the number of failed saves, at most
      // 25, well within the 8 bits a parent can read.
      _exit(failures);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    // Every child must have ended before the file is read, or the count could miss saves still to
    // come.
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  const History after = ReadHistory(disk, path).history;
  // 6 x 25 = 150 lines; fewer would mean that one save had overwritten another.
  EXPECT_EQ(after.sessions.size(), std::size_t{kProcesses * kSavesEach});
  EXPECT_EQ(after.damagedLines, 0);
  EXPECT_EQ(NamesIn(folder.path()), std::vector<std::string>{kHistoryFileName});
}

TEST_F(HistoryFileTest, AnUnreadableHistoryIsReportedNotTakenForEmpty) {
  Put(kHistoryFileName, "t0 wpm=20 groups=1/1 E=5/5\n");
  disk.FailNext(DiskOp::kOpenRead, kPermissionDenied);
  const HistoryRead read = ReadHistory(disk, path);
  EXPECT_EQ(read.state, HistoryState::kUnreadable);
  EXPECT_EQ(read.problem, "Permission denied");
  // A folder that does not exist counts as a missing history, not an unreadable one.
  EXPECT_EQ(ReadHistory(disk, folder.path() + "/missing/" + kHistoryFileName).state, HistoryState::kMissing);
}

}  // namespace
}  // namespace tonelark
