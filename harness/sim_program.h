// The whole program on a simulated PC, with no test framework: a fresh
// temporary folder as its current folder (seeded with the files a new
// installation starts with) behind a fault-injecting disk. The scenario
// tests build on it, and so do the benchmarks that run the program for
// hours of virtual time.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "harness/temp_folder.h"
#include "platform/posix/posix_disk.h"
#include "platform/sim/faulty_disk.h"
#include "platform/sim/sim_pc.h"
#include "shell/program.h"

namespace tonelark {

// The files a new installation starts with: the source tree's data/.
inline std::string SeedDataFolder() { return std::string(TONELARK_SOURCE_DIR) + "/data"; }

class SimProgram {
 public:
  // Copies DEFAULT.VAL and TONELARK.SCR from `data_folder` into a new
  // folder /tmp/<folder_prefix>-XXXXXX, which goes when this does.
  explicit SimProgram(const std::string& data_folder, const std::string& folder_prefix = "tonelark-test");
  ~SimProgram();
  SimProgram(const SimProgram&) = delete;
  SimProgram& operator=(const SimProgram&) = delete;

  // Writes a file into the folder, bytes as given.
  void WriteFile(const std::string& name, const std::string& bytes);
  // A file's bytes; empty when it is missing.
  std::string FileBytes(const std::string& name) const;
  bool FileExists(const std::string& name) const;
  void RemoveFile(const std::string& name);
  // The folder's file names, sorted.
  std::vector<std::string> FileNames() const;

  // Runs start-up and the main menu until the program ends or the script of
  // keys runs out while the program waits for a key. True when the program
  // ended through its exit.
  bool RunProgram();
  // Runs start-up alone.
  void RunStartUp();
  // Runs the main menu alone (after RunStartUp); as RunProgram.
  bool RunMenu();

  TempFolder temp_folder;
  std::string folder = temp_folder.path();
  SimClock clock;
  SimKeys keys{clock};
  SimSpeaker speaker{clock};
  Screen screen;
  std::unique_ptr<PosixDisk> posix_disk;
  std::unique_ptr<FaultyDisk> disk;
  std::unique_ptr<Pc> pc;
  std::unique_ptr<Program> program;
};

}  // namespace tonelark
