// A learner going round every mode of the main menu again and again on the
// simulated PC, for as long as asked in virtual time, and what the program
// holds each time the menu takes over: what a long session must always come
// back to. The soak test and the soak benchmark share it.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "harness/sim_program.h"

namespace tonelark {

// The number of open file descriptors of this process.
int OpenDescriptors();
// The files in `folder` that a descriptor of this process is open on, by
// their names there.
std::vector<std::string> FilesHeldOpen(const std::string& folder);

struct SoakCheck {
  enum class Where {
    kMenu,         // the menu hands over to `item` (0: the program has ended)
    kAfterWriter,  // `item`, a mode that writes a file, has just returned
  };
  Where where;
  int cycle;  // 1 for the first time round
  int item;
  double at_s;  // virtual time
  int window_depth;
  int disk_open_files;   // files opened through the disk and neither closed nor gone
  int table_open_files;  // numbers open in the program's file table
  int descriptors;       // OpenDescriptors()
  std::vector<std::string> held_files;
};

// "cycle 3, menu before item 5 at 812.4 s: ..." for failure messages.
std::string Describe(const SoakCheck& check);

class SoakRun {
 public:
  // Puts the real mode table in `sim`'s program, each mode wrapped so that
  // it checks on the way in and (for the modes that write) on the way out.
  explicit SoakRun(SimProgram& sim);

  // Runs the program from its start-up, round every mode from item 1 to 8
  // again and again until `virtual_seconds` have passed, then leaves through
  // item 9. Calls `on_check` at every check and `on_cycle` after every time
  // round. True when the program ended through its exit. The speaker's
  // timeline is emptied after every cycle, so that memory measured over a
  // long run is the program's and not the recording's.
  bool Run(double virtual_seconds, const std::function<void(const SoakCheck&)>& on_check,
           const std::function<void(int cycle)>& on_cycle = {});

  int cycles() const { return cycles_; }
  // How often each item 1-8 ran to its end.
  const std::array<int, 9>& visits() const { return visits_; }
  // OpenDescriptors() just before start-up.
  int descriptors_at_start() const { return descriptors_at_start_; }

  // What the soak types into item 4 each time, and so what the text files
  // it keeps hold.
  static const std::vector<std::string>& TextLines();

 private:
  void Wrap(int item);
  SoakCheck Look(SoakCheck::Where where, int item) const;
  // Queues the answers of one time round every mode.
  void QueueCycle();

  SimProgram& sim_;
  std::function<void(const SoakCheck&)> on_check_;
  std::function<void(int)> on_cycle_;
  double end_s_ = 0;
  int cycle_ = 1;
  int cycles_ = 0;
  std::array<int, 9> visits_{};
  int descriptors_at_start_ = 0;
};

}  // namespace tonelark
