// The fixture of most tests: a fresh simulated PC with the console on it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/sim/sim_pc.h"
#include "shell/console.h"

namespace tonelark {

// A disk for tests that never touch files.
class NoDisk : public Disk {
 public:
  std::unique_ptr<InFile> OpenRead(const std::string&) override { throw BasicError(kFileNotFound); }
  std::unique_ptr<OutFile> Create(const std::string&) override { throw BasicError(kDiskNotReady); }
  void Rename(const std::string&, const std::string&) override { throw BasicError(kFileNotFound); }
  void Save(const std::string&, std::string_view) override { throw BasicError(kDiskNotReady); }
  void Update(const std::string&, const Merge&) override { throw BasicError(kDiskNotReady); }
  std::vector<DirEntry> List() override { return {}; }
  std::string CurrentPath() override { return "/"; }
  std::uint64_t FreeBytes() override { return 0; }
};

class SimPcTest : public ::testing::Test {
 protected:
  SimClock clock;
  SimKeys keys{clock};
  SimSpeaker speaker{clock};
  Screen screen;
  NoDisk no_disk;
  Pc pc{screen, keys, speaker, clock, no_disk};
  Console console{pc};

  // Row text as UTF-8, trailing blanks removed.
  std::string Row(int row) const {
    std::string text = screen.RowText(row);
    while (!text.empty() && text.back() == ' ') {
      text.pop_back();
    }
    return text;
  }
};

}  // namespace tonelark
