// The fault-injecting disk over a disk that records every call it gets, so a
// test can see that a failed step never reached the wrapped disk.
#include "platform/sim/faulty_disk.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace tonelark {
namespace {

using Log = std::vector<std::string>;

// Each call that matters to these tests becomes one line of text in log, so a test can compare
// whole sequences. Nothing is stored, and reads do not depend on what was written.
class RecordingDisk : public Disk {
 public:
  class Out : public OutFile {
   public:
    // Keeps a reference to the disk's log, so a file must not be used after its RecordingDisk is
    // gone.
    Out(Log& log, std::string name) : log_(log), name_(std::move(name)) {}
    void Write(std::string_view bytes) override {
      log_.push_back("write " + name_ + " " + std::string(bytes));
    }
    void Close() override { log_.push_back("close " + name_); }

   private:
    Log& log_;
    std::string name_;
  };

  // Gives 'x' without end, so a loop that reads to the end of the file would never stop here.
  class In : public InFile {
   public:
    int Peek() override { return 'x'; }
    int Get() override { return 'x'; }
  };

  std::unique_ptr<InFile> OpenRead(const std::string& name) override {
    log.push_back("open " + name);
    return std::make_unique<In>();
  }
  std::unique_ptr<OutFile> Create(const std::string& name) override {
    log.push_back("create " + name);
    return std::make_unique<Out>(log, name);
  }
  void Rename(const std::string& from, const std::string& to) override {
    log.push_back("rename " + from + " " + to);
  }
  void Save(const std::string& name, std::string_view bytes) override {
    log.push_back("save " + name + " " + std::string(bytes));
  }
  void Update(const std::string& name, const Merge& merge) override {
    // Runs the merge as if the file were missing and logs the result, which shows that the merge
    // itself came through the wrapper.
    log.push_back("update " + name + " " + merge(std::nullopt));
  }
  std::vector<DirEntry> List() override {
    log.push_back("list");
    return {DirEntry{"A.TXT", false}};
  }
  std::string CurrentPath() override { return "/learner/files"; }
  std::uint64_t FreeBytes() override { return 4096; }

  Log log;
};

// Returns 0 when the step raises nothing, so 0 stands for success below.
int CodeOf(const std::function<void()>& step) {
  try {
    step();
    return 0;
  } catch (const BasicError& e) {
    return e.code();
  }
}

class FaultyDiskTest : public ::testing::Test {
 protected:
  // Declared before disk_, which is built over it and is therefore destroyed first.
  RecordingDisk inner_;
  FaultyDisk disk_{inner_};
};

TEST_F(FaultyDiskTest, EachOpFailsOnceWithoutReachingTheWrappedDisk) {
  // Opened before any fault is set, because the write and close cases need a file in hand. Close
  // comes last in the table, as it ends that file.
  std::unique_ptr<OutFile> out = disk_.Create("open.txt");
  const struct {
    DiskOp op;
    std::function<void()> step;
    const char* reached;  // what the wrapped disk is told when the op succeeds
  } cases[] = {
      {DiskOp::kCreate, [&] { disk_.Create("new.txt"); }, "create new.txt"},
      {DiskOp::kWrite, [&] { out->Write("line"); }, "write open.txt line"},
      {DiskOp::kRename, [&] { disk_.Rename("a", "b"); }, "rename a b"},
      {DiskOp::kSave, [&] { disk_.Save("a", "b"); }, "save a b"},
      {DiskOp::kSave, [&] { disk_.Update("a", [](const auto&) { return "c"; }); }, "update a c"},
      {DiskOp::kOpenRead, [&] { disk_.OpenRead("in.txt"); }, "open in.txt"},
      {DiskOp::kList, [&] { disk_.List(); }, "list"},
      {DiskOp::kClose, [&] { out->Close(); }, "close open.txt"},
  };
  for (const auto& c : cases) {
    inner_.log.clear();
    // The first try uses up the fault and must leave the log empty. The second try of the same
    // step goes through and logs exactly one line. Update appears under kSave because it fails
    // with that op.
    disk_.FailNext(c.op, kDiskFull);
    EXPECT_EQ(CodeOf(c.step), kDiskFull) << c.reached;
    EXPECT_EQ(inner_.log, Log{}) << c.reached;
    EXPECT_EQ(CodeOf(c.step), 0) << c.reached;
    EXPECT_EQ(inner_.log, Log{c.reached});
  }
}

TEST_F(FaultyDiskTest, FaultsOfOneOpQueueUpAndLeaveOtherOpsAlone) {
  disk_.FailNext(DiskOp::kRename, kFileAlreadyExists);
  disk_.FailNext(DiskOp::kRename, kPermissionDenied);
  // A save between the queued rename faults neither fails nor uses one up. The faults then come
  // out in the order they were queued.
  disk_.Save("x", "y");
  EXPECT_EQ(CodeOf([&] { disk_.Rename("a", "b"); }), kFileAlreadyExists);
  EXPECT_EQ(CodeOf([&] { disk_.Rename("a", "b"); }), kPermissionDenied);
  disk_.Rename("a", "b");
  EXPECT_EQ(inner_.log, (Log{"save x y", "rename a b"}));
}

TEST_F(FaultyDiskTest, AnInjectedErrorNamesItsFile) {
  std::unique_ptr<OutFile> out = disk_.Create("rec.txt");
  disk_.FailNext(DiskOp::kWrite, kDiskFull);
  disk_.FailNext(DiskOp::kCreate, kPermissionDenied);
  try {
    // Write takes no name, so the one in the error has to be remembered from Create.
    out->Write("x");
    FAIL() << "no error";
  } catch (const BasicError& e) {
    EXPECT_EQ(e.detail(), "rec.txt");
  }
  try {
    disk_.Create("other.txt");
    FAIL() << "no error";
  } catch (const BasicError& e) {
    EXPECT_EQ(e.detail(), "other.txt");
  }
}

TEST_F(FaultyDiskTest, WritesFailForGoodOnceTheDiskIsFull) {
  std::unique_ptr<OutFile> one = disk_.Create("one");
  std::unique_ptr<OutFile> two = disk_.Create("two");
  inner_.log.clear();
  disk_.FailWritesAfter(3, kDiskFull);
  disk_.FailNext(DiskOp::kWrite, kDiskNotReady);
  // The queued fault is raised first and leaves the allowance at three. The next three writes use
  // it up across both files together, not three for each.
  EXPECT_EQ(CodeOf([&] { one->Write("0"); }), kDiskNotReady);  // does not use up the three
  one->Write("1");
  two->Write("2");
  one->Write("3");
  // Unlike a FailNext fault, this one does not wear off: it lasts until ClearFaults.
  for (int attempt = 0; attempt < 3; ++attempt) {
    EXPECT_EQ(CodeOf([&] { two->Write("late"); }), kDiskFull);
  }
  EXPECT_EQ(inner_.log, (Log{"write one 1", "write two 2", "write one 3"}));
  one->Close();
  EXPECT_EQ(inner_.log.back(), "close one") << "only writes are limited";

  disk_.ClearFaults();
  two->Write("mended");
  EXPECT_EQ(inner_.log.back(), "write two mended");
}

TEST_F(FaultyDiskTest, CountsTheFilesStillOpen) {
  EXPECT_EQ(disk_.open_files(), 0);
  std::unique_ptr<OutFile> out = disk_.Create("out");
  std::unique_ptr<InFile> in = disk_.OpenRead("in");
  EXPECT_EQ(disk_.open_files(), 2);
  EXPECT_EQ(in->Get(), 'x');

  disk_.FailNext(DiskOp::kClose, kDiskNotReady);
  EXPECT_EQ(CodeOf([&] { out->Close(); }), kDiskNotReady);
  EXPECT_EQ(disk_.open_files(), 2) << "a failed close leaves the file open";
  // The retry closes the file and takes the count from 2 to 1. The second close must not lower it
  // again, and neither must destroying the closed file.
  out->Close();
  out->Close();
  EXPECT_EQ(disk_.open_files(), 1);
  out.reset();
  EXPECT_EQ(disk_.open_files(), 1);
  // A file that was never closed leaves the count when it is destroyed.
  in.reset();
  EXPECT_EQ(disk_.open_files(), 0);

  disk_.FailNext(DiskOp::kCreate, kDiskFull);
  disk_.FailNext(DiskOp::kOpenRead, kFileNotFound);
  EXPECT_NE(CodeOf([&] { disk_.Create("x"); }), 0);
  EXPECT_NE(CodeOf([&] { disk_.OpenRead("x"); }), 0);
  { std::unique_ptr<OutFile> dropped = disk_.Create("dropped"); }
  EXPECT_EQ(disk_.open_files(), 0) << "failed opens and destroyed files do not count";
}

TEST_F(FaultyDiskTest, FreeBytesMayBeFixedAndTheRestPassesThrough) {
  EXPECT_EQ(disk_.FreeBytes(), 4096u);
  // Until a figure is set, the wrapped disk's own 4096 comes through.
  disk_.SetFreeBytes(123456789);
  EXPECT_EQ(disk_.FreeBytes(), 123456789u);
  EXPECT_EQ(disk_.CurrentPath(), "/learner/files");
  ASSERT_EQ(disk_.List().size(), 1u);
  EXPECT_EQ(disk_.List()[0].name, "A.TXT");
}

TEST(FaultyDiskLifetimeTest, FilesMayOutliveTheDisk) {
  RecordingDisk inner;
  std::unique_ptr<OutFile> out;
  {
    FaultyDisk disk(inner);
    // The file is created inside the scope and used after it, so it may not rely on anything the
    // destroyed disk owned. The wrapped disk is still alive.
    out = disk.Create("late");
  }
  out->Write("still");
  out.reset();
  // Write is still the last entry after the reset, so destroying an open file passes no close on
  // to the wrapped disk.
  EXPECT_EQ(inner.log.back(), "write late still");
}

}  // namespace
}  // namespace tonelark
