// A long session on the simulated PC: the soak test's round of every mode
// of the main menu, kept up for 8 hours of virtual time, with the memory and
// file descriptors the process holds along the way and what every return to
// the menu found.
//
//   soak [hours]
//
// The program's folder is a temporary one under /tmp, removed at the end.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "harness/soak_run.h"
#include "harness/temp_folder.h"

namespace tonelark {
namespace {

constexpr double kDefaultHours = 8;

struct Memory {
  long rss_kb = 0;   // VmRSS
  long peak_kb = 0;  // VmHWM
};

// Scans the kernel's status text for this process line by line. A field whose line never turns up,
// or a file that can't be opened, leaves that figure at 0.
Memory MemoryNow() {
  Memory memory;
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) {
      // Both labels are 6 characters long, so the number is read from offset 6; atol skips the
      // blanks before it and stops at the unit, so "VmRSS:    5120 kB" gives 5120.
      memory.rss_kb = std::atol(line.c_str() + 6);
    } else if (line.rfind("VmHWM:", 0) == 0) {
      memory.peak_kb = std::atol(line.c_str() + 6);
    }
  }
  return memory;
}

void PrintMemory(const char* when, const Memory& m) {
  std::printf("  - %s: VmRSS %ld kB, VmHWM %ld kB\n", when, m.rss_kb, m.peak_kb);
}

}  // namespace
}  // namespace tonelark

int main(int argc, char** argv) {
  using namespace tonelark;
  const double hours = argc > 1 ? std::atof(argv[1]) : kDefaultHours;

  // Both baselines are read before the simulated program exists, so whatever it takes shows up as
  // a difference from them.
  const Memory at_start = MemoryNow();
  const int descriptors_before = OpenDescriptors();
  Memory after_first;
  Memory after_last;
  int max_menu_depth = 0;
  int max_writer_depth = 0;
  int checks = 0;
  int faults = 0;
  int last_descriptors = 0;
  bool ended = false;
  int cycles = 0;
  const auto began = std::chrono::steady_clock::now();
  double virtual_seconds = 0;
  {
    // The inner block destroys the run and then the simulated program at its end, so the
    // descriptor count taken afterwards shows whether everything was given back.
    SimProgram sim(SeedDataFolder(), "tonelark-soak");
    SoakRun soak(sim);
    ended = soak.Run(
        hours * 3600,
        [&](const SoakCheck& c) {
          ++checks;
          // A reference, so the next line raises whichever of the two maxima belongs to the place
          // this check was made.
          int& max_depth = c.where == SoakCheck::Where::kMenu ? max_menu_depth : max_writer_depth;
          max_depth = std::max(max_depth, c.window_depth);
          // Window depth and open files must be zero at every check, but the process's descriptors
          // are compared with the starting count at the menu alone.
          const bool left_open =
              c.window_depth != 0 || c.disk_open_files != 0 || c.table_open_files != 0 ||
              !c.held_files.empty() ||
              (c.where == SoakCheck::Where::kMenu && c.descriptors != soak.descriptors_at_start());
          if (left_open) {
            ++faults;
            std::fprintf(stderr, "%s\n", Describe(c).c_str());
          }
          last_descriptors = c.descriptors;
        },
        [&](int cycle) {
          // Overwritten on each call, so the last cycle's reading survives; the first is copied
          // aside. Growth between the two is growth after warm-up. If no cycle is reported, both
          // print as 0 kB.
          after_last = MemoryNow();
          if (cycle == 1) {
            after_first = after_last;
          }
        });
    cycles = soak.cycles();
    // Read here because the clock belongs to the simulated program, which is gone after this
    // block.
    virtual_seconds = sim.clock.Now();
  }
  const double real_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  const int descriptors_after = OpenDescriptors();

  std::printf("Soak: every main-menu mode in turn on the simulated PC, %g hours of virtual time.\n\n", hours);
  std::printf("- virtual time run: %.2f h\n", virtual_seconds / 3600);
  std::printf("- real time taken: %.2f s\n", real_seconds);
  std::printf("- cycles through items 1-8: %d (ended through EXIT: %s)\n", cycles, ended ? "yes" : "no");
  std::printf("- memory:\n");
  PrintMemory("at start", at_start);
  PrintMemory("after the first cycle", after_first);
  PrintMemory("after the last cycle", after_last);
  std::printf(
      "- open file descriptors: %d before the simulated program, %d at its last menu (its disk holds one),"
      " %d once it is gone\n",
      descriptors_before, last_descriptors, descriptors_after);
  std::printf("- window depth, largest seen: %d at the menu, %d as a writing mode returned\n", max_menu_depth,
              max_writer_depth);
  std::printf("- checks at the menu and after each writing mode: %d, finding something left open: %d\n",
              checks, faults);
  // Memory and descriptor totals are reported but don't decide the status: it is 0 when the run
  // ended through EXIT and no check found anything left open.
  return ended && faults == 0 ? 0 : 1;
}
