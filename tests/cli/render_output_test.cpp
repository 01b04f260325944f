// Where `tonelark render` writes: a full disk at the start or midway, for
// every type, gives status 1 and one plain line naming the file and the
// reason, and leaves nothing; an existing output is replaced as the
// trainer's files are (a link followed, its mode kept, a write-protected one
// refused); a render killed outright leaves nothing behind.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "cli/render.h"
#include "harness/temp_folder.h"
#include "tests/support/command_run.h"
#include "tests/support/real_disk.h"

namespace tonelark {
namespace {

// Renders text to sound files under conditions that make writing hard: a small file system filled
// up, an output that is a link or write-protected, and a process killed midway. After each run the
// tests list the output's folder, so a forgotten temporary file fails them as surely as a broken
// output. Types that the installed libsndfile cannot write are passed over, and tests whose set-up
// needs rights the machine does not grant are skipped.
constexpr char kTypes[][6] = {"wav", "flac", "ogg", "opus", "mp3"};

// Asks libsndfile whether it can write this type in mono at this rate. The rate must be the one
// the render is given, since a coder may take some rates and not others.
bool Writable(const std::string& type, int rate) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = 1;
  info.format = AudioFormatFor("x." + type);
  return sf_format_check(&info) != 0;
}

// A file that cannot be opened reads as an empty string, so comparisons with expected content fail
// instead of passing.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class RenderOutputTest : public ::testing::Test {
 protected:
  RenderOutputTest() {
    std::ofstream text(Path("long.txt"), std::ios::binary);
    // 1200 words, roughly half an hour of sound at 40 wpm. As 16-bit WAV at 8000 Hz that is 16000
    // bytes a second, so 48 KB free is used up after about three seconds of it.
    for (int line = 0; line < 400; ++line) {
      text << "PARIS PARIS PARIS\n";
    }
    std::ofstream(Path("short.txt"), std::ios::binary) << "CQ\n";
  }

  std::string Path(const std::string& name) const { return folder_.path() + "/" + name; }

  CommandResult Render(const std::string& text, const std::string& output) {
    return RunTonelark(
        {folder_.path(), {"render", "--wpm", "40", "--rate", "8000", text, "-o", output}, "", {}});
  }

  TempFolder folder_{"tonelark-render-out"};
};

TEST_F(RenderOutputTest, AFullDiskFailsEveryTypeWithAPlainLineAndLeavesNothing) {
  SmallFileSystem fs(512 * 1024);
  if (!fs.problem().empty()) {
    GTEST_SKIP() << fs.problem();
  }
  const std::string out_folder = fs.path() + "/out";
  // Made before the disk is filled, as a full one may have no room for a new folder.
  ASSERT_EQ(mkdir(out_folder.c_str(), 0755), 0);
  struct Moment {
    const char* what;
    std::uint64_t left;  // bytes free when the render starts
  };
  for (const Moment& moment : {Moment{"at the start", 0}, Moment{"midway", 48 * 1024}}) {
    fs.FillLeaving(moment.left);
    for (const char* type : kTypes) {
      if (!Writable(type, 8000)) {
        continue;
      }
      SCOPED_TRACE(std::string(type) + " " + moment.what);
      const std::string output = out_folder + "/long." + type;
      const CommandResult result = Render("long.txt", output);
      EXPECT_EQ(result.status, 1);
      EXPECT_EQ(result.err, "tonelark render: cannot write '" + output + "': No space left on device\n");
      // Also guards the next round: a leftover would eat into the space that round is meant to
      // start with.
      EXPECT_EQ(NamesIn(out_folder), std::vector<std::string>{});
    }
  }
}

TEST_F(RenderOutputTest, AnExistingOutputIsReplacedAsTheTrainersFilesAre) {
  ASSERT_EQ(mkdir(Path("real").c_str(), 0755), 0);
  std::ofstream(Path("real/cq.wav")) << "old";
  // 0600 differs from the usual mode of a new file, so a replacement that forgot to copy the mode
  // would be noticed.
  ASSERT_EQ(chmod(Path("real/cq.wav").c_str(), 0600), 0);
  // The target is relative and resolves from the link's own folder, not from "real".
  ASSERT_EQ(symlink("real/cq.wav", Path("link.wav").c_str()), 0);
  const CommandResult linked = Render("short.txt", "link.wav");
  ASSERT_EQ(linked.status, 0) << linked.err;
  struct stat info {};
  // lstat looks at the link itself; the stat below follows it to the file.
  ASSERT_EQ(lstat(Path("link.wav").c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode)) << "the link stays a link";
  ASSERT_EQ(stat(Path("real/cq.wav").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  // A WAV file opens with these four bytes, so the "old" content was really replaced through the
  // link.
  EXPECT_EQ(Slurp(Path("real/cq.wav")).substr(0, 4), "RIFF");
  EXPECT_EQ(NamesIn(Path("real")), std::vector<std::string>{"cq.wav"});

  std::ofstream(Path("kept.wav")) << "old";
  ASSERT_EQ(chmod(Path("kept.wav").c_str(), 0444), 0);
  // Root may write a 0444 file, so the render has to run as someone else. That user must own the
  // folder, or the refusal could come from the folder and not from the file's mode.
  GiveToOrdinaryUser(folder_.path());
  const std::optional<int> ran = RunAsOrdinaryUser([&] {
    const CommandResult refused = Render("short.txt", "kept.wav");
    // Only a number comes back from the run, so the message is checked here: 100 stands for a
    // wrong message and fails the comparison with 1 below.
    return refused.err == "tonelark render: cannot write 'kept.wav': File is write-protected\n"
               ? refused.status
               : 100;
  });
  if (!ran) {
    GTEST_SKIP() << "cannot run the render as an ordinary user";
  }
  EXPECT_EQ(*ran, 1) << "status 1 and one line naming the file and why";
  EXPECT_EQ(Slurp(Path("kept.wav")), "old");
  EXPECT_EQ(NamesIn(folder_.path()),
            (std::vector<std::string>{"kept.wav", "link.wav", "long.txt", "real", "short.txt"}));
}

TEST_F(RenderOutputTest, ARenderKilledOutrightLeavesNothing) {
  // Several delays, so that the kill can land at different stages of the work.
  for (double after : {0.05, 0.2, 0.4}) {
    SCOPED_TRACE(after);
    // KILL cannot be caught, so no clean-up code runs. The folder stays clean only if the
    // unfinished output never had a name in it.
    const std::string command = "cd '" + folder_.path() + "' && TONELARK_SOUND=off timeout -s KILL " +
                                std::to_string(after) + " '" + TONELARK_BINARY +
                                "' render --rate 48000 long.txt -o killed.flac 2>/dev/null";
    const int status = std::system(command.c_str());
    ASSERT_NE(status, -1);
    const std::vector<std::string> names = NamesIn(folder_.path());
    if (WEXITSTATUS(status) == 0) {
      continue;  // done before the kill came
    }
    EXPECT_EQ(names, (std::vector<std::string>{"long.txt", "short.txt"}));
  }
}

}  // namespace
}  // namespace tonelark
