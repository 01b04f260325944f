#include "tests/support/program_test.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "shell/main_menu.h"
#include "shell/startup.h"

namespace tonelark {

namespace {

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void RemoveTree(const std::string& path) {
  DIR* dir = opendir(path.c_str());
  if (dir != nullptr) {
    while (dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name == "." || name == "..") {
        continue;
      }
      const std::string child = path + "/" + name;
      struct stat info {};
      if (lstat(child.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        RemoveTree(child);
      } else {
        unlink(child.c_str());
      }
    }
    closedir(dir);
  }
  rmdir(path.c_str());
}

}  // namespace

ProgramTest::ProgramTest() {
  char pattern[] = "/tmp/tonelark-test-XXXXXX";
  folder = mkdtemp(pattern);
  for (const char* name : {"DEFAULT.VAL", "TONELARK.SCR"}) {
    WriteFile(name, Slurp(std::string(TONELARK_SOURCE_DIR) + "/data/" + name));
  }
  posix_disk = std::make_unique<PosixDisk>(folder);
  disk = std::make_unique<FaultyDisk>(*posix_disk);
  disk->SetFreeBytes(123456789);
  pc = std::make_unique<Pc>(Pc{screen, keys, speaker, clock, *disk});
  program = std::make_unique<Program>(*pc);
}

ProgramTest::~ProgramTest() {
  program.reset();
  RemoveTree(folder);
}

void ProgramTest::WriteFile(const std::string& name, const std::string& bytes) {
  std::ofstream out(folder + "/" + name, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string ProgramTest::ReadFile(const std::string& name) const {
  EXPECT_TRUE(FileExists(name)) << name << " is missing";
  return Slurp(folder + "/" + name);
}

bool ProgramTest::FileExists(const std::string& name) const {
  return access((folder + "/" + name).c_str(), F_OK) == 0;
}

void ProgramTest::RemoveFile(const std::string& name) { unlink((folder + "/" + name).c_str()); }

std::vector<std::string> ProgramTest::FileNames() const {
  std::vector<std::string> names;
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") {
        names.push_back(name);
      }
    }
    closedir(dir);
  }
  std::sort(names.begin(), names.end());
  return names;
}

void ProgramTest::RunStartUp() { StartUp(*program); }

bool ProgramTest::RunMenu() {
  try {
    MainMenu(*program);
    return true;
  } catch (const InputEnded&) {
    return false;
  }
}

bool ProgramTest::RunProgram() {
  try {
    StartUp(*program);
  } catch (const InputEnded&) {
    return false;
  }
  return RunMenu();
}

void ProgramTest::LookAt(double seconds) {
  clock.At(seconds, [this] { snapshot = screen; });
}

std::string ProgramTest::Row(int row) const {
  std::string text = view().RowText(row);
  while (!text.empty() && text.back() == ' ') {
    text.pop_back();
  }
  return text;
}

std::string ProgramTest::ScreenDump() const {
  std::string out;
  for (int row = 1; row <= Screen::kRows; ++row) {
    out += view().RowText(row) + "\n";
  }
  return out;
}

std::vector<ToneEvent> ProgramTest::TonesSince(double from_s) const {
  std::vector<ToneEvent> out;
  for (const ToneEvent& e : speaker.timeline()) {
    if (e.start_s >= from_s) {
      out.push_back(e);
    }
  }
  return out;
}

std::vector<int> SweepUpHz() {
  return {1000, 100, 2000, 200, 3000, 300, 4000, 400, 5000, 500, 6000, 600, 7000, 700, 8000, 800, 9000, 900};
}

std::vector<int> SweepDownHz() {
  return {9000, 1500, 8000, 1400, 7000, 1300, 6000, 1200, 5000, 1100, 4000, 1000, 3000, 900, 2000, 800, 700, 1000};
}

}  // namespace tonelark
