// Every mode that writes a file, failed by the disk at each of its file
// steps in each of the three ways a learner's disk fails: full, a folder that
// may not be written, a folder that has gone (and, at the writes, a full disk
// that fails the close as well). Whatever the case, the learner sees the
// error's message, the main menu comes back and still works (the program
// leaves through item 9), no file is left open, every line written before
// the failure is still in the working file byte for byte, and a failed save
// leaves DEFAULT.VAL as it was.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/modes.h"
#include "tests/support/morse_reader.h"
#include "tests/support/program_test.h"

namespace tonelark {
namespace {

using key::kDown;
using key::kEnd;
using key::kEnter;

// ------------------------------------------------------------ the matrix

enum class Writer { kRandomCharacters, kCallSigns, kRandomWords, kTextFile, kSettings };
enum class Step { kCreate, kFirstWrite, kLaterWrite, kClose, kRename, kSave };

// The codes the Disk raises for these (see CodeForErrno in posix_disk.cpp):
// ENOSPC, EACCES/EROFS, and ENOENT on the file's own name, which every step
// on a folder that has been taken away meets.
struct Fault {
  const char* name;
  int code;
  const char* message;  // what the error handler shows
  // A disk that stays full also fails the close of the file whose write it
  // refused (as a network or quota file system reports it); only for the
  // write steps.
  bool close_fails_too = false;
};

constexpr Fault kFaults[] = {
    {"DiskFull", kDiskFull, "ERROR  61 HAS OCCURED"},
    {"ReadOnlyFolder", kPermissionDenied, "ERROR  70 HAS OCCURED"},
    {"PathGone", kFileNotFound, "FILE DOES NOT EXIST"},
    {"DiskFullCloseToo", kDiskFull, "ERROR  61 HAS OCCURED", true},
};

const char* StepName(Step step) {
  switch (step) {
    case Step::kCreate:
      return "Create";
    case Step::kFirstWrite:
      return "FirstWrite";
    case Step::kLaterWrite:
      return "LaterWrite";
    case Step::kClose:
      return "Close";
    case Step::kRename:
      return "Rename";
    case Step::kSave:
      return "Save";
  }
  return "?";
}

// The write that fails at each write step: the first, or the third, once
// two lines are on the disk.
constexpr int kLaterWrite = 3;
constexpr int kLinesBeforeLaterWrite = kLaterWrite - 1;

// What a learner does in a mode, in order, with the mode's file steps where
// they fall between: a fault at a step gets the keys of the beats before it.
struct Beat {
  enum Kind { kKeys, kStep, kStop } kind;
  Step step = Step::kCreate;
  std::string keys = {};
};

Beat Keys(std::string keys) { return {Beat::kKeys, Step::kCreate, std::move(keys)}; }
Beat At(Step step) { return {Beat::kStep, step}; }
// The stop key of a generator, typed a few seconds after the second line is
// recorded, so that the third is under way.
Beat Stop() { return {Beat::kStop}; }

const std::vector<std::string> kTextLines = {"first line", "second line", "third line"};

std::string ItemKeys(int n) {
  std::string keys;
  for (int i = 1; i < n; ++i) {
    keys += kDown;
  }
  return keys + kEnter;
}

struct WriterMode {
  Writer writer;
  const char* name;
  int item;
  const char* working_file;  // as the mode creates it
  const char* renamed_file;  // what the name typed at the end becomes
  bool keyed;                // what it records it also keys
  std::vector<Beat> beats;
};

const std::vector<WriterMode>& WriterModes() {
  static const std::vector<WriterMode> modes = {
      {Writer::kRandomCharacters,
       "RandomCharacters",
       8,
       "untitled.rc",
       "drill.rc",
       true,
       {At(Step::kCreate), Keys("s"), At(Step::kFirstWrite), At(Step::kLaterWrite), Stop(),
        Keys("drill.rc" + kEnter), At(Step::kRename), At(Step::kClose)}},
      {Writer::kCallSigns,
       "CallSigns",
       6,
       "untitled.cal",
       "drill.cal",
       true,
       {At(Step::kCreate), Keys("nns"), At(Step::kFirstWrite), At(Step::kLaterWrite), Stop(),
        Keys("drill.cal" + kEnter), At(Step::kRename), At(Step::kClose)}},
      {Writer::kRandomWords,
       "RandomWords",
       7,
       "UNTITLED.WRD",
       "drill.wrd",
       true,
       {Keys("s"), At(Step::kCreate), At(Step::kFirstWrite), At(Step::kLaterWrite), Stop(),
        Keys("drill.wrd" + kEnter), At(Step::kRename), At(Step::kClose)}},
      {Writer::kTextFile,
       "TextFile",
       4,
       "UNTITLE.CWT",
       "LESSON.CWT",
       false,
       {At(Step::kCreate), Keys(kTextLines[0] + kEnter), At(Step::kFirstWrite),
        Keys(kTextLines[1] + kEnter + kTextLines[2] + kEnter), At(Step::kLaterWrite), Keys("\x18" + kEnter),
        Keys("lesson" + kEnter), At(Step::kRename), At(Step::kClose)}},
      {Writer::kSettings,
       "Settings",
       2,
       "DEFAULT.VAL",
       "",
       false,
       {Keys(ItemKeys(2) + "900" + kEnter + ItemKeys(7) + "y"), At(Step::kSave)}},
  };
  return modes;
}

// The cells other tests already hold, with the same fault at the same step.
struct Covered {
  Writer writer;
  Step step;
  int code;
};

constexpr Covered kCoveredElsewhere[] = {
    // tests/generators/*_test.cpp: FolderThatCannotBeWritten..., DiskFullWhileRecording...,
    // RecordingFailuresReachTheErrorHandler...
    {Writer::kRandomCharacters, Step::kCreate, kPermissionDenied},
    {Writer::kRandomCharacters, Step::kLaterWrite, kDiskFull},
    {Writer::kCallSigns, Step::kCreate, kPermissionDenied},
    {Writer::kCallSigns, Step::kLaterWrite, kDiskFull},
    {Writer::kRandomWords, Step::kCreate, kPermissionDenied},
    {Writer::kRandomWords, Step::kLaterWrite, kDiskFull},
    // tests/text/create_text_file_test.cpp: DiskFailuresReachTheErrorHandler...
    {Writer::kTextFile, Step::kCreate, kPermissionDenied},
    {Writer::kTextFile, Step::kLaterWrite, kDiskFull},
    // tests/scenarios/parameters_dialog_test.cpp: FailingSaveKeepsTheOldFile...
    {Writer::kSettings, Step::kSave, kPermissionDenied},
};

bool CoveredElsewhere(Writer writer, Step step, int code) {
  for (const Covered& c : kCoveredElsewhere) {
    if (c.writer == writer && c.step == step && c.code == code) {
      return true;
    }
  }
  return false;
}

struct Case {
  const WriterMode* mode;
  Step step;
  Fault fault;
};

std::vector<Case> AllCases() {
  std::vector<Case> cases;
  for (const WriterMode& mode : WriterModes()) {
    for (const Beat& beat : mode.beats) {
      if (beat.kind != Beat::kStep) {
        continue;
      }
      const bool write_step = beat.step == Step::kFirstWrite || beat.step == Step::kLaterWrite;
      for (const Fault& fault : kFaults) {
        if ((write_step || !fault.close_fails_too) &&
            (fault.close_fails_too || !CoveredElsewhere(mode.writer, beat.step, fault.code))) {
          cases.push_back(Case{&mode, beat.step, fault});
        }
      }
    }
  }
  return cases;
}

std::string NameOf(const Case& c) {
  return std::string(c.mode->name) + "_" + StepName(c.step) + "_" + c.fault.name;
}
std::string CaseName(const ::testing::TestParamInfo<Case>& info) { return NameOf(info.param); }
void PrintTo(const Case& c, std::ostream* out) { *out << NameOf(c); }

// ------------------------------------------------------------ the log

// Between the program and the fault-injecting disk: the bytes of every write
// that reached the disk, file by file, and the moment the first step failed.
class LoggingDisk : public Disk {
 public:
  LoggingDisk(Disk& inner, const Clock& clock) : inner_(inner), clock_(clock) {}

  // Runs a step of the wrapped disk, noting when one fails first.
  template <typename DiskStep>
  auto Logged(DiskStep step) {
    try {
      return step();
    } catch (const BasicError&) {
      if (!failed_at) {
        failed_at = clock_.Now();
        on_failure();
      }
      throw;
    }
  }

  std::unique_ptr<InFile> OpenRead(const std::string& name) override {
    return Logged([&] { return inner_.OpenRead(name); });
  }
  std::unique_ptr<OutFile> Create(const std::string& name) override;
  void Rename(const std::string& from, const std::string& to) override {
    Logged([&] { inner_.Rename(from, to); });
  }
  void Save(const std::string& name, std::string_view bytes) override {
    Logged([&] { inner_.Save(name, bytes); });
  }
  void Update(const std::string& name, const Merge& merge) override {
    Logged([&] { inner_.Update(name, merge); });
  }
  std::vector<DirEntry> List() override {
    return Logged([&] { return inner_.List(); });
  }
  std::string CurrentPath() override { return inner_.CurrentPath(); }
  std::uint64_t FreeBytes() override { return inner_.FreeBytes(); }

  // Everything written to `name` since it was last created.
  const std::string& Written(const std::string& name) { return written_[name]; }
  int LinesWritten(const std::string& name) { return lines_[name]; }
  int Creates(const std::string& name) { return creates_[name]; }

  std::optional<double> failed_at;
  // Runs after each write that reached the disk, and at the first failure.
  std::function<void(const std::string& name)> on_write = [](const std::string&) {};
  std::function<void()> on_failure = [] {};

  void Wrote(const std::string& name, std::string_view bytes) {
    written_[name] += bytes;
    ++lines_[name];
    on_write(name);
  }

 private:
  Disk& inner_;
  const Clock& clock_;
  std::map<std::string, std::string> written_;
  std::map<std::string, int> lines_;
  std::map<std::string, int> creates_;
};

class LoggedFile : public OutFile {
 public:
  LoggedFile(std::unique_ptr<OutFile> inner, LoggingDisk& disk, std::string name)
      : inner_(std::move(inner)), disk_(disk), name_(std::move(name)) {}

  // The program writes each line with one call.
  void Write(std::string_view bytes) override {
    disk_.Logged([&] { inner_->Write(bytes); });
    disk_.Wrote(name_, bytes);
  }
  void Close() override {
    disk_.Logged([&] { inner_->Close(); });
  }

 private:
  std::unique_ptr<OutFile> inner_;
  LoggingDisk& disk_;
  std::string name_;
};

std::unique_ptr<OutFile> LoggingDisk::Create(const std::string& name) {
  std::unique_ptr<OutFile> file = Logged([&] { return inner_.Create(name); });
  written_[name].clear();
  lines_[name] = 0;
  ++creates_[name];
  return std::make_unique<LoggedFile>(std::move(file), *this, name);
}

// ------------------------------------------------------------ the test

// Recording on, so that the generators write.
constexpr char kSettingsBefore[] = "800,20,1,10,400,1200,10,30,\"ON\",1\r\n";

// The signs of a text, without blanks and line ends, in capitals.
std::string SignsOf(const std::string& text) {
  std::string signs;
  for (char c : text) {
    if (c != ' ' && c != '\r' && c != '\n') {
      signs += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
  }
  return signs;
}

bool StartsWith(const std::string& text, const std::string& head) {
  return text.compare(0, head.size(), head) == 0;
}

class FileFaultTest : public ProgramTest, public ::testing::WithParamInterface<Case> {
 protected:
  FileFaultTest() {
    WriteFile("DEFAULT.VAL", kSettingsBefore);
    program.reset();
    log = std::make_unique<LoggingDisk>(*disk, clock);
    pc = std::make_unique<Pc>(Pc{screen, keys, speaker, clock, *log});
    program = std::make_unique<Program>(*pc);
    RegisterModes(*program);
  }
  ~FileFaultTest() override { program.reset(); }

  const WriterMode& mode() const { return *GetParam().mode; }

  void ArmFault() {
    const Fault& fault = GetParam().fault;
    if (fault.close_fails_too) {
      disk->FailNext(DiskOp::kClose, fault.code);
    }
    switch (GetParam().step) {
      case Step::kCreate:
        disk->FailNext(DiskOp::kCreate, fault.code);
        break;
      case Step::kFirstWrite:
        disk->FailWritesAfter(0, fault.code);
        break;
      case Step::kLaterWrite:
        disk->FailWritesAfter(kLaterWrite - 1, fault.code);
        break;
      case Step::kClose:
        disk->FailNext(DiskOp::kClose, fault.code);
        break;
      case Step::kRename:
        disk->FailNext(DiskOp::kRename, fault.code);
        break;
      case Step::kSave:
        disk->FailNext(DiskOp::kSave, fault.code);
        break;
    }
  }

  // Answers the keys of every beat before the step that fails, arms the
  // stop if it comes before, and puts the fault in place as the mode begins.
  void ScriptTheMode() {
    std::string answers = ItemKeys(mode().item);
    for (const Beat& beat : mode().beats) {
      if (beat.kind == Beat::kStep && beat.step == GetParam().step) {
        break;
      }
      if (beat.kind == Beat::kKeys) {
        answers += beat.keys;
      }
      if (beat.kind == Beat::kStop) {
        const std::string working = mode().working_file;
        log->on_write = [this, working](const std::string& name) {
          if (name == working && log->LinesWritten(name) == kLinesBeforeLaterWrite) {
            keys.TypeAt(clock.Now() + 5, "x");
          }
        };
      }
    }
    keys.Answer(answers);
    Mode real = program->modes[static_cast<std::size_t>(mode().item)];
    program->modes[static_cast<std::size_t>(mode().item)] = [this, real](Program& p) {
      mode_start_s = clock.Now();
      clock.set_limit(mode_start_s + 1200);  // a fault that never comes fails the test, soon
      ArmFault();
      real(p);
    };
  }

  // Once the step has failed: the message, then the menu, and its exit
  // chosen a while after the message (which stays 3 seconds).
  void WatchTheWayBack() {
    log->on_failure = [this] {
      WhenShown(GetParam().fault.message, [this] {
        message_shown = true;
        keys.TypeAt(clock.Now() + 5, kEnd + kEnter);
        WhenShown("MAIN MENU", [this] {
          menu_back = true;
          files_open_at_menu = disk->open_files();
        });
      });
    };
  }

  // What the mode keyed up to the failure.
  std::string KeyedSigns() const {
    std::vector<ToneEvent> before;
    for (const ToneEvent& e : speaker.timeline()) {
      if (e.start_s < *log->failed_at) {
        before.push_back(e);
      }
    }
    return SignsOf(TextOf(HeardSignsSince(before, mode_start_s, program->tables)));
  }

  void ExpectEveryLineKept() {
    const Step step = GetParam().step;
    const std::string working = mode().working_file;
    if (step == Step::kCreate) {
      EXPECT_FALSE(FileExists(working));
      return;
    }
    // A close that fails comes after the rename: the lines are under the
    // new name then.
    const std::string file = ReadFile(step == Step::kClose ? mode().renamed_file : working);
    EXPECT_EQ(log->Creates(working), 1) << "never emptied again";
    EXPECT_EQ(file, log->Written(working)) << "every line that reached the disk is still there";
    const int lines = log->LinesWritten(working);
    switch (step) {
      case Step::kFirstWrite:
        EXPECT_EQ(lines, 0);
        break;
      case Step::kLaterWrite:
        EXPECT_EQ(lines, kLinesBeforeLaterWrite);
        break;
      default:
        EXPECT_GT(lines, kLinesBeforeLaterWrite) << "the stopped line is written too";
        break;
    }
    if (mode().writer == Writer::kTextFile) {
      std::string typed;
      for (int i = 0; i < lines; ++i) {
        typed += kTextLines[static_cast<std::size_t>(i)] + "\r\n";
      }
      EXPECT_EQ(file, typed);
      if (step == Step::kClose || step == Step::kRename) {
        EXPECT_EQ(lines, 3) << "every line typed";
      }
    }
    if (mode().keyed) {
      // The file says what was keyed: up to a failed write, the lines before
      // it; after the stop, all of it, with at most the rest of the call or
      // word that the stop key cut short.
      const std::string keyed = KeyedSigns();
      const std::string recorded = SignsOf(file);
      if (step == Step::kFirstWrite || step == Step::kLaterWrite) {
        EXPECT_TRUE(StartsWith(keyed, recorded)) << "keyed " << keyed << "\nrecorded " << recorded;
        EXPECT_GT(keyed.size(), recorded.size()) << "the line that failed was keyed";
      } else {
        EXPECT_TRUE(StartsWith(recorded, keyed)) << "keyed " << keyed << "\nrecorded " << recorded;
        EXPECT_LT(recorded.size() - keyed.size(), 12u) << "keyed " << keyed << "\nrecorded " << recorded;
      }
    }
    if (step != Step::kClose) {
      EXPECT_FALSE(FileExists(mode().renamed_file)) << "never renamed";
    }
  }

  std::unique_ptr<LoggingDisk> log;
  double mode_start_s = 0;
  bool message_shown = false;
  bool menu_back = false;
  int files_open_at_menu = -1;
};

TEST_P(FileFaultTest, LearnerSeesTheErrorAndLosesNothingWritten) {
  ScriptTheMode();
  WatchTheWayBack();
  EXPECT_TRUE(RunProgram()) << "the program leaves through item 9\n" << ScreenDump();
  ASSERT_TRUE(log->failed_at) << "the fault was never met\n" << ScreenDump();
  EXPECT_TRUE(message_shown);
  EXPECT_TRUE(menu_back);
  EXPECT_EQ(files_open_at_menu, 0) << "open when the menu came back";
  EXPECT_EQ(disk->open_files(), 0);
  EXPECT_EQ(program->windows.depth(), 0);
  EXPECT_EQ(keys.pending(), 0u) << "every key went where it was meant to";
  EXPECT_EQ(ReadFile("DEFAULT.VAL"), kSettingsBefore);
  if (mode().writer != Writer::kSettings) {
    ExpectEveryLineKept();
  }
}

INSTANTIATE_TEST_SUITE_P(EveryWriterStepAndFault, FileFaultTest, ::testing::ValuesIn(AllCases()), CaseName);

}  // namespace
}  // namespace tonelark
