// The real disk in a fresh temporary folder: names in any case, renames that
// never overwrite, and the error number of each failure.
#include "platform/posix/posix_disk.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "harness/temp_folder.h"
#include "tests/support/real_disk.h"

namespace tonelark {
namespace {

// The error number a step raises, or 0 when it succeeds.
template <typename Step>
int CodeOf(Step step) {
  // Only BasicError becomes a number. An exception of another type leaves the helper and fails the
  // test, so 0 means that the step returned normally.
  try {
    step();
    return 0;
  } catch (const BasicError& e) {
    return e.code();
  }
}

std::string ReadAll(InFile& in) {
  std::string bytes;
  // Get gives a byte as 0 to 255 and the end as a negative number, so the sign alone ends the loop
  // and a zero byte is kept.
  for (int byte = in.Get(); byte >= 0; byte = in.Get()) {
    bytes += static_cast<char>(byte);
  }
  return bytes;
}

// Put, Slurp and Names go to the system directly, with names spelled exactly. They set up and
// check a folder without relying on the name matching of disk_, which is what the tests are trying
// out.
class PosixDiskTest : public ::testing::Test {
 protected:
  std::string PathOf(const std::string& name) const { return folder_ + "/" + name; }

  void Put(const std::string& name, const std::string& bytes) {
    const int fd = open(PathOf(name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // A failed ASSERT returns from the function it stands in, which is why this helper returns
    // void. The calling test carries on after the recorded failure.
    ASSERT_GE(fd, 0) << name;
    ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(fd);
  }

  void MakeSubFolder(const std::string& name) { ASSERT_EQ(mkdir(PathOf(name).c_str(), 0755), 0) << name; }

  // A file's bytes read around the disk; "<missing>" when it is not there.
  std::string Slurp(const std::string& name) const {
    const int fd = open(PathOf(name).c_str(), O_RDONLY);
    if (fd < 0) {
      return "<missing>";
    }
    std::string bytes;
    char chunk[4096];
    for (ssize_t got; (got = read(fd, chunk, sizeof chunk)) > 0;) {
      bytes.append(chunk, static_cast<std::size_t>(got));
    }
    close(fd);
    return bytes;
  }

  // The names in a folder exactly as the system spells them, sorted.
  std::vector<std::string> Names(const std::string& sub = ".") const { return NamesIn(PathOf(sub)); }

  // Members are built in the order they are declared: the folder must exist before its path is
  // copied, and the path before the disk opens on it. They are destroyed in reverse, so the disk
  // goes before its folder.
  TempFolder temp_folder_{"tonelark-disk"};
  std::string folder_ = temp_folder_.path();
  PosixDisk disk_{folder_};
};

using NameList = std::vector<std::string>;

TEST_F(PosixDiskTest, OpenReadFindsANameInAnyCaseAndAnExactMatchWins) {
  // The two spellings of mixed.txt must be two files, so this needs a file system that tells case
  // apart. For "mixed.TXT" neither is exact; they part at the second letter, where 'I' (73) sorts
  // before 'i' (105), so MIXED.TXT is read.
  Put("LESSON1.CWT", "upper");
  Put("Mixed.txt", "mixed");
  Put("MIXED.TXT", "MIXED");
  const struct {
    const char* name;
    const char* bytes;
  } cases[] = {
      {"lesson1.cwt", "upper"}, {"Lesson1.Cwt", "upper"}, {"MIXED.TXT", "MIXED"},
      {"Mixed.txt", "mixed"},   {"mixed.TXT", "MIXED"},  // two match in other cases: the first in byte order
  };
  for (const auto& c : cases) {
    std::unique_ptr<InFile> in = disk_.OpenRead(c.name);
    EXPECT_EQ(ReadAll(*in), c.bytes) << c.name;
  }
}

TEST_F(PosixDiskTest, ReadsEveryByteValueAcrossBufferRefills) {
  std::string bytes;
  // As 7 is odd, any 256 steps in a row give every byte value once. At i = 73 the value is 511 %
  // 256 = 255, which is -1 in a signed char; the read loop below would stop there if Get did not
  // return it as 255.
  for (int i = 0; i < 70000; ++i) {
    bytes += static_cast<char>((i * 7) % 256);
  }
  Put("data.bin", bytes);
  std::unique_ptr<InFile> in = disk_.OpenRead("data.bin");
  std::string got;
  for (;;) {
    const int peeked = in->Peek();
    ASSERT_EQ(in->Peek(), peeked) << "Peek must not take the byte";
    const int byte = in->Get();
    ASSERT_EQ(byte, peeked) << "at " << got.size();
    // Tested after the comparison, so Peek and Get must also agree on the end.
    if (byte < 0) {
      break;
    }
    got += static_cast<char>(byte);
  }
  EXPECT_EQ(got, bytes);
  // The end stays the end: asking again neither raises nor starts over.
  EXPECT_EQ(in->Get(), -1);
  EXPECT_EQ(in->Peek(), -1);
}

TEST_F(PosixDiskTest, CreateEmptiesAFileMatchingInAnyCaseAndKeepsItsName) {
  // The old text is longer than the new on purpose. Without the emptying, the file would read
  // "newonger old text".
  Put("untitled.wrd", "a longer old text");
  std::unique_ptr<OutFile> out = disk_.Create("UNTITLED.WRD");
  out->Write("new");
  out->Close();
  EXPECT_EQ(Names(), (NameList{"untitled.wrd"}));
  EXPECT_EQ(Slurp("untitled.wrd"), "new");

  // Nothing matches this name in any case, so the file is made and keeps the capitals it was asked
  // for.
  disk_.Create("NewFile.Txt")->Close();
  EXPECT_EQ(Names(), (NameList{"NewFile.Txt", "untitled.wrd"}));
}

TEST_F(PosixDiskTest, EachWriteReachesTheFileBeforeItReturns) {
  std::unique_ptr<OutFile> out = disk_.Create("rec.txt");
  out->Write("first\r\n");
  // Slurp reads through a descriptor of its own while the writer is still open, so bytes held back
  // in a buffer of the program would be missing here.
  EXPECT_EQ(Slurp("rec.txt"), "first\r\n");
  out->Write(std::string(100000, 'x'));
  // The 7 bytes of "first\r\n" and the 100000 after them.
  EXPECT_EQ(Slurp("rec.txt").size(), 100007u);
  out.reset();  // destroyed without Close: everything written stays
  EXPECT_EQ(Slurp("rec.txt").size(), 100007u);

  out = disk_.Create("twice.txt");
  // Closing twice is allowed, but writing after a close raises the error of a bad file number
  // instead of losing the text silently.
  out->Close();
  EXPECT_NO_THROW(out->Close());
  EXPECT_EQ(CodeOf([&] { out->Write("late"); }), kBadFileNameOrNumber);
}

TEST_F(PosixDiskTest, NamesWithAFolderPathMatchEveryPartInAnyCase) {
  MakeSubFolder("sub");
  MakeSubFolder("sub/Deeper");
  Put("sub/NOTES.TXT", "notes");
  Put("sub/Deeper/x.txt", "x");
  EXPECT_EQ(ReadAll(*disk_.OpenRead("sub/notes.txt")), "notes");
  EXPECT_EQ(ReadAll(*disk_.OpenRead(folder_ + "/sub/Notes.Txt")), "notes");
  EXPECT_EQ(ReadAll(*disk_.OpenRead("SUB/NOTES.TXT")), "notes");
  EXPECT_EQ(ReadAll(*disk_.OpenRead("./SUB/DEEPER/../deeper/X.TXT")), "x");
  // The writer is a temporary, destroyed at the end of this statement, so the file is no longer
  // open when it is renamed below. It lands in the existing "sub"; no second folder "SUB" appears.
  disk_.Create("SUB/new.txt")->Write("n");
  EXPECT_EQ(Names("sub"), (NameList{"Deeper", "NOTES.TXT", "new.txt"}));
  // Folder parts are matched to what exists, while the last part of the new name is taken as
  // spelled.
  disk_.Rename("Sub/New.txt", "SUB/DEEPER/moved.txt");
  EXPECT_EQ(Slurp("sub/Deeper/moved.txt"), "n");
  // Spelled as it stands, a folder is taken before one that differs in case.
  MakeSubFolder("SUB");
  Put("SUB/NOTES.TXT", "upper");
  EXPECT_EQ(ReadAll(*disk_.OpenRead("SUB/notes.txt")), "upper");
  EXPECT_EQ(ReadAll(*disk_.OpenRead("sub/notes.txt")), "notes");
}

TEST_F(PosixDiskTest, BadNamesAndMissingPathsRaiseTheirNumbers) {
  MakeSubFolder("sub");
  Put("plain.txt", "p");
  const struct {
    // A std::string and not a char pointer, because one name holds a zero byte: its length of 5
    // counts the zero and the 'x' behind it.
    std::string name;
    int read_code;
    int create_code;
  } cases[] = {
      {"", kBadFileNameOrNumber, kBadFileNameOrNumber},
      {"a*b.txt", kBadFileName, kBadFileName},
      {"what?", kBadFileName, kBadFileName},
      {"<x>", kBadFileName, kBadFileName},
      {"a|b", kBadFileName, kBadFileName},
      {"say\"hi\"", kBadFileName, kBadFileName},
      {"tab\there", kBadFileName, kBadFileName},
      {"del\x7f", kBadFileName, kBadFileName},
      {std::string("nul\0x", 5), kBadFileName, kBadFileName},
      {std::string(300, 'n'), kBadFileName, kBadFileName},
      {"missing.txt", kFileNotFound, 0},
      {"nofolder/x.txt", kPathNotFound, kPathNotFound},
      {"plain.txt/x", kPathNotFound, kPathNotFound},
      {"sub", kPathFileAccessError, kPathFileAccessError},
      {"sub/", kPathFileAccessError, kPathFileAccessError},
  };
  for (const auto& c : cases) {
    // Reading has to come before creating: the create of "missing.txt" succeeds, and a read after
    // it would find the file. That is also why the name stands in the listing below.
    EXPECT_EQ(CodeOf([&] { disk_.OpenRead(c.name); }), c.read_code) << "read " << c.name;
    EXPECT_EQ(CodeOf([&] { disk_.Create(c.name); }), c.create_code) << "create " << c.name;
  }
  EXPECT_EQ(Names(), (NameList{"missing.txt", "plain.txt", "sub"})) << "a failed create must leave no file";
  try {
    disk_.OpenRead("gone.txt");
    FAIL() << "no error";
  } catch (const BasicError& e) {
    EXPECT_EQ(e.detail(), "gone.txt");
  }
}

TEST_F(PosixDiskTest, RenameNeverOverwritesAFileOfTheNameInAnyCase) {
  MakeSubFolder("sub");
  Put("A.TXT", "a");
  Put("b.txt", "b");
  Put("sub/B.TXT", "sub b");
  // The target is tried in the exact spelling, in two others, and in another folder. The source
  // "a.txt" is itself found as A.TXT, so the refusal comes from the target and not from a missing
  // source.
  for (const char* to : {"b.txt", "B.TXT", "B.txt", "sub/b.txt"}) {
    EXPECT_EQ(CodeOf([&] { disk_.Rename("a.txt", to); }), kFileAlreadyExists) << to;
  }
  EXPECT_EQ(Names(), (NameList{"A.TXT", "b.txt", "sub"}));
  EXPECT_EQ(Slurp("A.TXT"), "a");
  EXPECT_EQ(Slurp("b.txt"), "b");
  EXPECT_EQ(Slurp("sub/B.TXT"), "sub b");
}

TEST_F(PosixDiskTest, RenameFindsTheSourceInAnyCaseAndGivesTheNewNameAsSpelled) {
  MakeSubFolder("sub");
  Put("old.txt", "x");
  disk_.Rename("OLD.TXT", "New.Txt");
  EXPECT_EQ(Names(), (NameList{"New.Txt", "sub"}));
  disk_.Rename("new.txt", "sub/Moved.txt");
  EXPECT_EQ(Names("sub"), (NameList{"Moved.txt"}));
  EXPECT_EQ(Slurp("sub/Moved.txt"), "x");
}

TEST_F(PosixDiskTest, RenameMayChangeOnlyTheCaseOfAName) {
  Put("untitled.wrd", "w");
  // The new name matches an existing file in another case, but that file is the source itself, so
  // it does not count as taken.
  disk_.Rename("untitled.wrd", "UNTITLED.WRD");
  EXPECT_EQ(Names(), (NameList{"UNTITLED.WRD"}));
  EXPECT_EQ(Slurp("UNTITLED.WRD"), "w");
  EXPECT_NO_THROW(disk_.Rename("UNTITLED.WRD", "UNTITLED.WRD"));
  EXPECT_EQ(Names(), (NameList{"UNTITLED.WRD"}));

  // Another file that differs only in case still takes the name.
  Put("Untitled.wrd", "other");
  // The source is matched exactly. The target does not exist as spelled, yet Untitled.wrd matches
  // it and is a different file, so the rename is refused.
  EXPECT_EQ(CodeOf([&] { disk_.Rename("UNTITLED.WRD", "untitled.wrd"); }), kFileAlreadyExists);
  EXPECT_EQ(Names(), (NameList{"UNTITLED.WRD", "Untitled.wrd"}));
}

TEST_F(PosixDiskTest, RenameErrors) {
  Put("a.txt", "a");
  const struct {
    const char* from;
    const char* to;
    int code;
  } cases[] = {
      {"ghost.txt", "b.txt", kFileNotFound},      {"nofolder/a.txt", "b.txt", kPathNotFound},
      {"a.txt", "nofolder/a.txt", kPathNotFound}, {"a.txt", "b?.txt", kBadFileName},
      {"a.txt", "", kBadFileNameOrNumber},        {"", "b.txt", kBadFileNameOrNumber},
  };
  // The cases share one folder and rely on each refusal leaving a.txt where it was.
  for (const auto& c : cases) {
    EXPECT_EQ(CodeOf([&] { disk_.Rename(c.from, c.to); }), c.code) << c.from << " -> " << c.to;
  }
  EXPECT_EQ(Names(), (NameList{"a.txt"}));
  try {
    disk_.Rename("ghost.txt", "b.txt");
  } catch (const BasicError& e) {
    EXPECT_EQ(e.detail(), "ghost.txt") << "a missing source is named";
  }
}

// Run as an ordinary user: root passes every permission check. The child
// reports each step's error number in turn.
TEST_F(PosixDiskTest, AReadOnlyFolderRefusesChanges) {
  MakeSubFolder("ro");
  Put("ro/keep.txt", "keep");
  GiveToOrdinaryUser(folder_);
  // Both modes matter. A read-only folder stops new names and renames, but a file in it that may
  // be written could still be emptied or rewritten in place; 0444 closes that way for Create and
  // Save.
  ASSERT_EQ(chmod(PathOf("ro/keep.txt").c_str(), 0444), 0);
  ASSERT_EQ(chmod(PathOf("ro").c_str(), 0555), 0);
  const std::vector<std::function<void(PosixDisk&)>> steps = {
      [](PosixDisk& disk) { disk.Create("ro/fresh.txt"); },
      [](PosixDisk& disk) { disk.Create("ro/KEEP.TXT"); },
      [](PosixDisk& disk) { disk.Rename("ro/keep.txt", "ro/other.txt"); },
      [](PosixDisk& disk) { disk.Save("ro/keep.txt", "new"); },
  };
  for (std::size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(i);
    const std::optional<int> code = RunAsOrdinaryUser([&] {
      // Built inside the step, so that the base folder too is reached with the ordinary user's
      // rights.
      PosixDisk disk(folder_);
      return CodeOf([&] { steps[i](disk); });
    });
    // An empty result means that the step could not be run at all, which is different from a step
    // that ran and returned 0.
    if (!code) {
      GTEST_SKIP() << "cannot run a step as an ordinary user";
    }
    EXPECT_EQ(*code, kPermissionDenied);
  }
  EXPECT_EQ(Slurp("ro/keep.txt"), "keep");
  // Without search permission on the folder nothing inside can be reached, though keep.txt itself
  // is still readable by its mode. The contents are therefore checked before this line.
  ASSERT_EQ(chmod(PathOf("ro").c_str(), 0000), 0);
  const std::optional<int> read = RunAsOrdinaryUser([&] {
    PosixDisk disk(folder_);
    return CodeOf([&] { disk.OpenRead("ro/keep.txt"); });
  });
  ASSERT_TRUE(read);
  EXPECT_EQ(*read, kPermissionDenied);
}

TEST(PosixDiskDeviceTest, AFullDeviceIsDiskFull) {
  if (access("/dev/full", W_OK) != 0) {
    GTEST_SKIP() << "no /dev/full";
  }
  // On Linux /dev/full opens normally and fails every write for lack of space. With /dev as the
  // base folder it is reached by a plain name, and the error must come from Write itself, not from
  // a later Close.
  PosixDisk dev("/dev");
  std::unique_ptr<OutFile> out = dev.Create("full");
  try {
    out->Write("x");
    FAIL() << "no error";
  } catch (const BasicError& e) {
    EXPECT_EQ(e.code(), kDiskFull);
    EXPECT_EQ(e.detail(), "full");
  }
}

TEST_F(PosixDiskTest, ListSortsWithoutRegardToCaseAndLeavesOutHiddenNames) {
  for (const char* name : {"b.txt", "a.txt", "A.TXT", "Zed", ".hidden"}) {
    Put(name, "");
  }
  MakeSubFolder("sub");
  MakeSubFolder(".git");
  // The link's target is relative to the folder the link stands in. The listing follows it, so it
  // shows as a folder.
  ASSERT_EQ(symlink("sub", PathOf("link").c_str()), 0);
  const std::vector<DirEntry> listing = disk_.List();
  std::vector<std::string> shown;
  for (const DirEntry& entry : listing) {
    shown.push_back(entry.name + (entry.is_directory ? "/" : ""));
  }
  // By bytes "Zed" would come before "a.txt"; without regard to case it comes last. A.TXT and
  // a.txt are then equal, and byte order puts the capitals first.
  EXPECT_EQ(shown, (NameList{"A.TXT", "a.txt", "b.txt", "link/", "sub/", "Zed"}));
}

TEST_F(PosixDiskTest, CurrentPathAndFreeBytesDescribeTheBaseFolder) {
  // Given a null buffer, realpath allocates the result with malloc, so it is released with free.
  // Links in the path are resolved, and CurrentPath must give the same form.
  char* absolute = realpath(folder_.c_str(), nullptr);
  ASSERT_NE(absolute, nullptr);
  EXPECT_EQ(disk_.CurrentPath(), absolute);
  std::free(absolute);

  struct statvfs before {};
  ASSERT_EQ(statvfs(folder_.c_str(), &before), 0);
  const std::uint64_t free_bytes = disk_.FreeBytes();
  struct statvfs after {};
  ASSERT_EQ(statvfs(folder_.c_str(), &after), 0);
  // Others may be writing to the same file system meanwhile.
  const std::uint64_t slack = std::uint64_t{64} << 20;
  // The space an ordinary user may fill, in bytes, taken before and after the call: the disk's
  // answer should lie between the two, give or take 64 MiB.
  const std::uint64_t low = std::min(before.f_bavail * before.f_frsize, after.f_bavail * after.f_frsize);
  const std::uint64_t high = std::max(before.f_bavail * before.f_frsize, after.f_bavail * after.f_frsize);
  // The slack is added on the left instead of taken from low, since these numbers are unsigned and
  // would wrap around with less than 64 MiB free.
  EXPECT_GE(free_bytes + slack, low);
  EXPECT_LE(free_bytes, high + slack);
}

TEST_F(PosixDiskTest, TheBaseFolderMustBeAFolder) {
  Put("plain.txt", "p");
  // The constructor itself raises the error, and a plain file as the base counts as a missing path
  // just as a missing folder does.
  EXPECT_EQ(CodeOf([&] { PosixDisk missing(PathOf("none")); }), kPathNotFound);
  EXPECT_EQ(CodeOf([&] { PosixDisk file(PathOf("plain.txt")); }), kPathNotFound);
}

}  // namespace
}  // namespace tonelark
