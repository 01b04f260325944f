// Saving a file over a real folder, as the settings, the copy history and a
// render's output are saved: after every case the folder holds the old file
// or the whole new one, with its mode, and nothing else. The permission
// cases run as an ordinary user (root passes every check); the full-disk
// cases on a small tmpfs.
#include "platform/posix/file_replacement.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "harness/temp_folder.h"
#include "platform/posix/posix_disk.h"
#include "tests/support/real_disk.h"

namespace tonelark {
namespace {

constexpr char kName[] = "DEFAULT.VAL";

std::string Slurp(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) {
    return "<missing>";
  }
  std::string bytes;
  char buffer[65536];
  for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;) {
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  close(fd);
  return bytes;
}

void Put(const std::string& path, const std::string& bytes, mode_t mode = 0644) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(fd, 0) << path;
  ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  close(fd);
  ASSERT_EQ(chmod(path.c_str(), mode), 0);
}

mode_t ModeOf(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

int CodeOf(const std::function<void()>& step) {
  try {
    step();
    return 0;
  } catch (const BasicError& e) {
    return e.code();
  }
}

// One case: the folder as the case sets it up, the save, and what must
// stand after it.
struct SaveCase {
  const char* what;
  std::function<void(const std::string& folder)> setUp;
  bool asOrdinaryUser;
  int code;                        // what the save raises; 0 for none
  const char* expected;            // the file's bytes after it
  mode_t mode;                     // its mode after it
  std::vector<std::string> names;  // everything in the folder after it
  std::string file = kName;        // the file that is read back
};

TEST(FileReplacementTest, EveryCaseLeavesTheOldFileOrTheWholeNewOne) {
  const std::vector<SaveCase> cases = {
      {"a new file", [](const std::string&) {}, false, 0, "new", 0644, {kName}},
      {"an old file",
       [](const std::string& f) { Put(f + "/" + kName, "old"); },
       false,
       0,
       "new",
       0644,
       {kName}},
      {"mode 600 kept",
       [](const std::string& f) { Put(f + "/" + kName, "old", 0600); },
       true,
       0,
       "new",
       0600,
       {kName}},
      {"mode 444 refused",
       [](const std::string& f) { Put(f + "/" + kName, "old", 0444); },
       true,
       kPermissionDenied,
       "old",
       0444,
       {kName}},
      {"a link: its target replaced",
       [](const std::string& f) {
         mkdir((f + "/real").c_str(), 0755);
         Put(f + "/real/settings", "old", 0640);
         symlink("real/settings", (f + "/" + kName).c_str());
       },
       false,
       0,
       "new",
       0640,
       {kName, "real"},
       "real/settings"},
      {"a folder that may not be written: the file rewritten in place",
       [](const std::string& f) {
         Put(f + "/" + kName, "older and longer", 0600);
         GiveToOrdinaryUser(f);
         chmod(f.c_str(), 0555);
       },
       true,
       0,
       "new",
       0600,
       {kName}},
      {"a folder that may not be written and no file",
       [](const std::string& f) {
         GiveToOrdinaryUser(f);
         chmod(f.c_str(), 0555);
       },
       true,
       kPermissionDenied,
       "<missing>",
       0,
       {}},
  };
  for (const SaveCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder("tonelark-save");
    c.setUp(folder.path());
    if (c.asOrdinaryUser) {
      GiveToOrdinaryUser(folder.path());
    }
    const auto save = [&] {
      PosixDisk disk(folder.path());
      return CodeOf([&] { disk.Save(kName, "new"); });
    };
    int code = 0;
    if (c.asOrdinaryUser) {
      const std::optional<int> run = RunAsOrdinaryUser(save);
      if (!run) {
        GTEST_SKIP() << "cannot run a step as an ordinary user";
      }
      code = *run;
    } else {
      code = save();
    }
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(Slurp(folder.path() + "/" + c.file), c.expected);
    if (c.mode != 0) {
      EXPECT_EQ(ModeOf(folder.path() + "/" + c.file), c.mode);
    }
    EXPECT_EQ(NamesIn(folder.path()), c.names);
    chmod(folder.path().c_str(), 0700);
  }
}

TEST(FileReplacementTest, AFullDiskLeavesTheOldFileAndNothingElse) {
  SmallFileSystem fs(256 * 1024);
  if (!fs.problem().empty()) {
    GTEST_SKIP() << fs.problem();
  }
  const std::string folder = fs.path() + "/work";
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  Put(folder + "/" + kName, "old", 0600);
  PosixDisk disk(folder);
  fs.FillLeaving(16 * 1024);
  const std::string big(64 * 1024, 'n');
  EXPECT_EQ(CodeOf([&] { disk.Save(kName, big); }), kDiskFull) << "more than is free";
  EXPECT_EQ(Slurp(folder + "/" + kName), "old");
  EXPECT_EQ(ModeOf(folder + "/" + kName), 0600);
  EXPECT_EQ(NamesIn(folder), std::vector<std::string>{kName});

  fs.FillLeaving(0);
  EXPECT_EQ(CodeOf([&] { disk.Save(kName, "new"); }), kDiskFull) << "not a block free";
  EXPECT_EQ(Slurp(folder + "/" + kName), "old");
  EXPECT_EQ(NamesIn(folder), std::vector<std::string>{kName});
}

TEST(FileReplacementTest, NoInodeLeftFailsTheCreateAndLeavesTheOldFile) {
  TempFolder mount_point("tonelark-inodes");
  if (mount("tonelark-test", mount_point.path().c_str(), "tmpfs", 0, "size=1m,nr_inodes=3") != 0) {
    GTEST_SKIP() << "cannot mount a small tmpfs";
  }
  const std::string folder = mount_point.path();
  Put(folder + "/" + kName, "old", 0600);  // the root folder and this file: every inode in use
  for (int i = 0;; ++i) {
    const std::string filler = folder + "/f" + std::to_string(i);
    const int fd = open(filler.c_str(), O_WRONLY | O_CREAT, 0600);
    if (fd < 0) {
      break;
    }
    close(fd);
  }
  std::vector<std::string> before = NamesIn(folder);
  {
    PosixDisk disk(folder);
    EXPECT_EQ(CodeOf([&] { disk.Save(kName, "new"); }), kDiskFull);
  }
  EXPECT_EQ(Slurp(folder + "/" + kName), "old");
  EXPECT_EQ(NamesIn(folder), before);
  umount2(folder.c_str(), MNT_DETACH);
}

// Two saves of one file under way at once: each writes a file of its own,
// and the one put in place last is what stays, whole.
TEST(FileReplacementTest, InterleavedSavesEachPutAWholeFile) {
  TempFolder folder("tonelark-save");
  const std::string path = folder.path() + "/" + kName;
  Put(path, "old", 0600);
  const int folder_fd = open(folder.path().c_str(), O_PATH | O_DIRECTORY);
  ASSERT_GE(folder_fd, 0);
  {
    FileReplacement first(FollowLinks(folder_fd, kName));
    FileReplacement second(FollowLinks(folder_fd, kName));
    first.Write("first, and longer");
    second.Write("second");
    second.Commit(6);
    EXPECT_EQ(Slurp(path), "second");
    first.Commit(17);
  }
  EXPECT_EQ(Slurp(path), "first, and longer");
  EXPECT_EQ(ModeOf(path), 0600);
  EXPECT_EQ(NamesIn(folder.path()), std::vector<std::string>{kName});
  {
    FileReplacement abandoned(FollowLinks(folder_fd, kName));
    abandoned.Write("never put in place");
  }
  EXPECT_EQ(Slurp(path), "first, and longer");
  EXPECT_EQ(NamesIn(folder.path()), std::vector<std::string>{kName});
  close(folder_fd);
}

// A saving process killed at a random moment, again and again: the file is
// always one whole version. A kill in the instant between the link and the
// rename can leave the complete new file under its temporary name; the next
// save clears it.
TEST(FileReplacementTest, AKillDuringTheSaveLeavesAWholeFile) {
  TempFolder folder("tonelark-kill");
  const std::string path = folder.path() + "/" + kName;
  constexpr std::size_t kSize = 4 * 1024 * 1024;
  Put(path, std::string(kSize, 'a'));
  for (int round = 0; round < 20; ++round) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      PosixDisk disk(folder.path());
      for (char version = 'b';; version = version == 'z' ? 'b' : static_cast<char>(version + 1)) {
        disk.Save(kName, std::string(kSize, version));
      }
    }
    usleep(static_cast<useconds_t>(1000 + (round * 7919) % 20000));
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    const std::string bytes = Slurp(path);
    ASSERT_EQ(bytes.size(), kSize) << "round " << round;
    EXPECT_EQ(bytes.find_first_not_of(bytes[0]), std::string::npos) << "round " << round;
    for (const std::string& name : NamesIn(folder.path())) {
      EXPECT_TRUE(name == kName || name.rfind(std::string(".") + kName + ".part-", 0) == 0) << name;
    }
  }
  PosixDisk(folder.path()).Save(kName, "last");
  EXPECT_EQ(NamesIn(folder.path()), std::vector<std::string>{kName});
}

// The working files are held while written: a second writer of the same
// file is refused until the first lets go.
TEST(FileReplacementTest, ASecondWriterOfAnOpenFileIsRefused) {
  TempFolder folder("tonelark-lock");
  PosixDisk first(folder.path());
  PosixDisk second(folder.path());
  std::unique_ptr<OutFile> held = first.Create("UNTITLE.CWT");
  held->Write("first's line\r\n");
  EXPECT_EQ(CodeOf([&] { second.Create("untitle.cwt"); }), kPermissionDenied);
  EXPECT_EQ(Slurp(folder.path() + "/UNTITLE.CWT"), "first's line\r\n") << "not emptied";
  first.Rename("UNTITLE.CWT", "ALPHA.CWT");  // renamed while still held
  std::unique_ptr<OutFile> fresh = second.Create("UNTITLE.CWT");
  fresh->Write("second's line\r\n");
  held->Close();
  fresh->Close();
  EXPECT_EQ(Slurp(folder.path() + "/ALPHA.CWT"), "first's line\r\n");
  EXPECT_EQ(Slurp(folder.path() + "/UNTITLE.CWT"), "second's line\r\n");
}

}  // namespace
}  // namespace tonelark
