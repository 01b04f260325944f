// The copy history file: its lines, damaged ones kept as they stand, where
// it lives, and its rewrite, which never harms the old file whatever the
// disk does.
#include "copy/history.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "harness/temp_folder.h"
#include "platform/posix/posix_disk.h"
#include "platform/sim/faulty_disk.h"

namespace tonelark {
namespace {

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
  EXPECT_EQ(history.lines.size(), 8u);
  EXPECT_EQ(history.lines[3], "t2 wpm=20 groups=1/1 E=6/5");
  EXPECT_EQ(history.damagedLines, 4);
  ASSERT_EQ(history.sessions.size(), 2u);
  EXPECT_EQ(history.sessions[1].startedAt, "t5");
}

TEST(HistoryLineTest, OtherDrillsLinesAreKeptButNoCopySessions) {
  const History history = ParseHistory(
      "t1 drill=calls wpm=20 calls=3/3 right=2 score=2520 top=20\n"
      "t2 drill=icr wpm=20 groups=1/1 E=5/5\n"
      "t3 wpm=20 groups=1/1 E=5/5\n");
  EXPECT_EQ(history.lines.size(), 3u);
  EXPECT_EQ(history.damagedLines, 0);
  ASSERT_EQ(history.sessions.size(), 1u) << "a drill's figures never reach copy practice's weights";
  EXPECT_EQ(history.sessions[0].startedAt, "t3");
}

TEST(HistoryFolderTest, FollowsXdgDataHomeElseTheHomeFolder) {
  EXPECT_EQ(HistoryFolder("/x/data", "/home/a"), "/x/data/tonelark");
  EXPECT_EQ(HistoryFolder(nullptr, "/home/a"), "/home/a/.local/share/tonelark");
  EXPECT_EQ(HistoryFolder("", "/home/a"), "/home/a/.local/share/tonelark");
  EXPECT_EQ(HistoryFolder("relative", "/home/a"), "/home/a/.local/share/tonelark") << "not absolute: ignored";
  EXPECT_EQ(HistoryFolder(nullptr, nullptr), std::nullopt);
}

TEST(HistoryTalliesTest, AllAndTheLatestSessions) {
  History history;
  for (int i = 1; i <= 7; ++i) {
    history.sessions.push_back(Session("t", i, 10));
  }
  EXPECT_EQ(AllTallies(history).at('E'), (Tally{28, 70}));
  EXPECT_EQ(RecentTallies(history, 5).at('E'), (Tally{25, 50}));
  EXPECT_EQ(RecentTallies(history, 50).at('E'), (Tally{28, 70}));
}

// A process killed in the middle of a write: the write stops after half its
// bytes, and nothing after it runs.
struct Killed {};

class KillingDisk : public FaultyDisk {
 public:
  using FaultyDisk::FaultyDisk;
  std::unique_ptr<OutFile> Create(const std::string& name) override {
    class HalfFile : public OutFile {
     public:
      explicit HalfFile(std::unique_ptr<OutFile> inner) : inner_(std::move(inner)) {}
      void Write(std::string_view bytes) override {
        inner_->Write(bytes.substr(0, bytes.size() / 2));
        throw Killed{};
      }
      void Close() override { inner_->Close(); }

     private:
      std::unique_ptr<OutFile> inner_;
    };
    return std::make_unique<HalfFile>(FaultyDisk::Create(name));
  }
};

class HistoryFileTest : public ::testing::Test {
 protected:
  std::string Bytes(const std::string& name) const {
    std::ifstream in(folder.path() + "/" + name, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }
  void Put(const std::string& name, const std::string& bytes) {
    std::ofstream(folder.path() + "/" + name, std::ios::binary) << bytes;
  }
  // Reads the history and adds a session to it.
  std::optional<std::string> AddSession(Disk& through, const std::string& at) {
    const HistoryRead read = ReadHistory(through, path);
    EXPECT_NE(read.state, HistoryState::kUnreadable) << read.problem;
    return SaveSession(through, path, read.history, Session(at, 9, 10));
  }

  TempFolder folder{"tonelark-history"};
  PosixDisk posix{folder.path()};
  FaultyDisk disk{posix};
  std::string path = folder.path() + "/" + kHistoryFileName;
};

TEST_F(HistoryFileTest, ANewHistoryGetsItsHeaderAndEachSessionALine) {
  EXPECT_EQ(ReadHistory(disk, path).state, HistoryState::kMissing);
  EXPECT_FALSE(AddSession(disk, "t1"));
  EXPECT_FALSE(AddSession(disk, "t2"));
  EXPECT_EQ(Bytes(kHistoryFileName), std::string(kHistoryHeader) + "\n" +
                                         FormatSession(Session("t1", 9, 10)) + "\n" +
                                         FormatSession(Session("t2", 9, 10)) + "\n");
  const HistoryRead read = ReadHistory(disk, path);
  EXPECT_EQ(read.state, HistoryState::kRead);
  EXPECT_EQ(read.history.sessions.size(), 2u);
}

TEST_F(HistoryFileTest, DamagedLinesSurviveTheRewrite) {
  Put(kHistoryFileName, "t0 wpm=20 groups=1/1 E=5/5\r\n\x01garbage\xff\r\nt1 wpm=20 groups=1/1 E=4/5");
  EXPECT_FALSE(AddSession(disk, "t2"));
  EXPECT_EQ(Bytes(kHistoryFileName),
            "t0 wpm=20 groups=1/1 E=5/5\n\x01garbage\xff\nt1 wpm=20 groups=1/1 E=4/5\n" +
                FormatSession(Session("t2", 9, 10)) + "\n");
}

TEST_F(HistoryFileTest, AFailingDiskLeavesTheOldHistoryWhole) {
  ASSERT_FALSE(AddSession(disk, "t1"));
  const std::string before = Bytes(kHistoryFileName);
  const struct {
    const char* what;
    DiskOp op;
    int code;
  } kFaults[] = {
      {"full at the first write", DiskOp::kWrite, kDiskFull},
      {"refused file", DiskOp::kCreate, kPermissionDenied},
      {"full at the close", DiskOp::kClose, kDiskFull},
      {"failed replace", DiskOp::kReplace, kDiskNotReady},
  };
  for (const auto& fault : kFaults) {
    SCOPED_TRACE(fault.what);
    disk.FailNext(fault.op, fault.code);
    const std::optional<std::string> failure = AddSession(disk, "t2");
    ASSERT_TRUE(failure);
    EXPECT_EQ(*failure, BasicError(fault.code).what());
    EXPECT_EQ(Bytes(kHistoryFileName), before);
    EXPECT_EQ(Bytes(std::string(kHistoryFileName) + ".new"), "") << "the space given back";
    disk.ClearFaults();
  }
  EXPECT_FALSE(AddSession(disk, "t3")) << "the mended disk takes the next session";
  EXPECT_EQ(ReadHistory(disk, path).history.sessions.size(), 2u);
}

TEST_F(HistoryFileTest, AKillDuringTheWriteLeavesTheOldHistoryWhole) {
  ASSERT_FALSE(AddSession(disk, "t1"));
  const std::string before = Bytes(kHistoryFileName);
  KillingDisk killing{posix};
  EXPECT_THROW(AddSession(killing, "t2"), Killed);
  EXPECT_EQ(Bytes(kHistoryFileName), before);
  EXPECT_FALSE(Bytes(std::string(kHistoryFileName) + ".new").empty()) << "the torn new file is left";
  // The next run reads the old history and writes over the torn file.
  EXPECT_FALSE(AddSession(disk, "t3"));
  const HistoryRead read = ReadHistory(disk, path);
  EXPECT_EQ(read.history.damagedLines, 0);
  ASSERT_EQ(read.history.sessions.size(), 2u);
  EXPECT_EQ(read.history.sessions[1].startedAt, "t3");
}

TEST_F(HistoryFileTest, AnUnreadableHistoryIsReportedNotTakenForEmpty) {
  Put(kHistoryFileName, "t0 wpm=20 groups=1/1 E=5/5\n");
  disk.FailNext(DiskOp::kOpenRead, kPermissionDenied);
  const HistoryRead read = ReadHistory(disk, path);
  EXPECT_EQ(read.state, HistoryState::kUnreadable);
  EXPECT_EQ(read.problem, "Permission denied");
  EXPECT_EQ(ReadHistory(disk, folder.path() + "/missing/" + kHistoryFileName).state, HistoryState::kMissing);
}

}  // namespace
}  // namespace tonelark
