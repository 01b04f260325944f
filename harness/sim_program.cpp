/*
 * Runs the whole program on simulated devices and a real temporary folder. The constructor fills
 * the folder, then builds disk, machine and program, each on the one before. The file methods
 * reach the folder directly, past the fault-making disk, while the run methods turn the end of the
 * input into a false result.
 */
#include "harness/sim_program.h"

#include <unistd.h>

#include <fstream>
#include <sstream>

#include "shell/main_menu.h"
#include "shell/startup.h"

namespace tonelark {

namespace {

// A file that cannot be opened gives an empty string, just as an empty file does.
std::string BytesAt(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

}  // namespace

SimProgram::SimProgram(const std::string& data_folder, const std::string& folder_prefix)
    : temp_folder(folder_prefix) {
  for (const char* name : {"DEFAULT.VAL", "TONELARK.SCR"}) {
    WriteFile(name, BytesAt(data_folder + "/" + name));
  }
  posix_disk = std::make_unique<PosixDisk>(folder);
  disk = std::make_unique<FaultyDisk>(*posix_disk);
  disk->SetFreeBytes(123456789);
  pc = std::make_unique<Pc>(Pc{screen, keys, speaker, clock, *disk});
  program = std::make_unique<Program>(*pc);
  // A test sets the modes it drives; any other item returns at once.
  for (Mode& mode : program->modes) {
    mode = [](Program&) {};
  }
}

// The program goes first, while the machine and disks it was built on still exist, whatever the
// order of the members.
SimProgram::~SimProgram() { program.reset(); }

void SimProgram::WriteFile(const std::string& name, const std::string& bytes) {
  std::ofstream out(folder + "/" + name, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string SimProgram::FileBytes(const std::string& name) const { return BytesAt(folder + "/" + name); }

bool SimProgram::FileExists(const std::string& name) const {
  return access((folder + "/" + name).c_str(), F_OK) == 0;
}

void SimProgram::RemoveFile(const std::string& name) { unlink((folder + "/" + name).c_str()); }

std::vector<std::string> SimProgram::FileNames() const { return NamesIn(folder); }

void SimProgram::RunStartUp() { StartUp(*program); }

// False when the input ran out before the menu returned; other exceptions pass through.
bool SimProgram::RunMenu() {
  try {
    MainMenu(*program);
    return true;
  } catch (const InputEnded&) {
    return false;
  }
}

bool SimProgram::RunProgram() {
  try {
    StartUp(*program);
  } catch (const InputEnded&) {
    return false;
  }
  return RunMenu();
}

}  // namespace tonelark
