#include "harness/soak_run.h"

#include <dirent.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <sstream>

#include "app/modes.h"

namespace tonelark {

namespace {

using key::kDown;
using key::kEnd;
using key::kEnter;

constexpr int kLastItem = 8;

// Item `n` of a list whose bar starts on item 1.
std::string ItemKeys(int n) {
  std::string keys;
  for (int i = 1; i < n; ++i) {
    keys += kDown;
  }
  return keys + kEnter;
}

// A key typed while a mode sends, `after_s` seconds after the mode begins:
// the only way to stop what polls the keyboard instead of waiting for it.
struct TimedStop {
  int item;
  double after_s;
  const char* key;
  bool odd_cycles_only;
};

// "=" takes the tutor's drill back to the main menu, Esc stops the sending
// on odd cycles (the menu then closes the file), and each generator sends
// for a minute.
constexpr TimedStop kStops[] = {
    {3, 20, "=", false}, {5, 8, "\x1b", true}, {6, 60, "x", false}, {7, 60, "x", false}, {8, 60, "x", false},
};

// The modes that write a file and so must have closed it when they return.
bool Writes(int item) { return item == 2 || item == 4 || item >= 6; }

// The answer typed for a generator's recording: on odd cycles a fixed name,
// which the first cycle takes and every later one finds taken, so Enter at
// the question asked again keeps the working file; else Enter alone.
std::string RecordingName(int cycle, const char* name) {
  if (cycle % 2 == 0) {
    return kEnter;
  }
  return std::string(name) + kEnter + (cycle == 1 ? "" : kEnter);
}

std::string CycleKeys(int cycle) {
  std::string text_keys;
  for (const std::string& line : SoakRun::TextLines()) {
    text_keys += line + kEnter;
  }
  // The name SOAK is new the first time; later it is taken, and Enter at the
  // prompt asked again keeps UNTITLE.CWT.
  text_keys += "\x18" + kEnter + "soak" + kEnter + (cycle == 1 ? "" : kEnter);

  return ItemKeys(1) + "cq de soak=" +                             // keyer
         ItemKeys(2) + ItemKeys(6) + "y" + ItemKeys(7) + "y" +     // recording on, saved
         ItemKeys(3) + ItemKeys(1) + ItemKeys(7) + " " +           // first group's drill
         ItemKeys(4) + text_keys +                                 // a practice text
         ItemKeys(5) + kEnter + "SOAK.CWT" + kEnter + "s" +        // listing, then send it
         ItemKeys(6) + "nns" + RecordingName(cycle, "soak.cal") +  // call signs
         ItemKeys(7) + "s" + RecordingName(cycle, "soak.wrd") +    // words
         ItemKeys(8) + "s" + RecordingName(cycle, "soak.rc");      // characters
}

std::string ResolvedPath(const std::string& path) {
  char resolved[PATH_MAX];
  return realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : path;
}

}  // namespace

int OpenDescriptors() {
  int count = 0;
  if (DIR* dir = opendir("/proc/self/fd")) {
    while (dirent* entry = readdir(dir)) {
      count += entry->d_name[0] != '.';
    }
    closedir(dir);
  }
  return count;
}

std::vector<std::string> FilesHeldOpen(const std::string& folder) {
  const std::string prefix = ResolvedPath(folder) + "/";
  std::vector<std::string> held;
  if (DIR* dir = opendir("/proc/self/fd")) {
    while (dirent* entry = readdir(dir)) {
      char target[PATH_MAX];
      const std::string link = std::string("/proc/self/fd/") + entry->d_name;
      const ssize_t length = readlink(link.c_str(), target, sizeof target - 1);
      if (length <= 0) {
        continue;
      }
      const std::string path(target, static_cast<std::size_t>(length));
      if (path.compare(0, prefix.size(), prefix) == 0) {
        held.push_back(path.substr(prefix.size()));
      }
    }
    closedir(dir);
  }
  return held;
}

std::string Describe(const SoakCheck& check) {
  std::ostringstream out;
  out << "cycle " << check.cycle << ", "
      << (check.where == SoakCheck::Where::kMenu ? "menu before item " : "after item ") << check.item
      << " at " << check.at_s << " s: windows " << check.window_depth << ", disk files open "
      << check.disk_open_files << ", file numbers open " << check.table_open_files << ", descriptors "
      << check.descriptors;
  for (const std::string& name : check.held_files) {
    out << ", holds " << name;
  }
  return out.str();
}

const std::vector<std::string>& SoakRun::TextLines() {
  static const std::vector<std::string> lines = {"cq cq de soak", "the quick brown fox 73"};
  return lines;
}

SoakRun::SoakRun(SimProgram& sim) : sim_(sim) {
  RegisterModes(*sim_.program);
  for (int item = 1; item <= kLastItem; ++item) {
    Wrap(item);
  }
}

void SoakRun::Wrap(int item) {
  Mode real = sim_.program->modes[static_cast<std::size_t>(item)];
  sim_.program->modes[static_cast<std::size_t>(item)] = [this, real, item](Program& p) {
    on_check_(Look(SoakCheck::Where::kMenu, item));
    for (const TimedStop& stop : kStops) {
      if (stop.item == item && (!stop.odd_cycles_only || cycle_ % 2 == 1)) {
        sim_.keys.TypeAt(sim_.clock.Now() + stop.after_s, stop.key);
      }
    }
    real(p);
    if (Writes(item)) {
      on_check_(Look(SoakCheck::Where::kAfterWriter, item));
    }
    ++visits_[static_cast<std::size_t>(item)];
    if (item != kLastItem) {
      return;
    }
    cycles_ = cycle_;
    if (on_cycle_) {
      on_cycle_(cycle_);
    }
    sim_.speaker.ClearTimeline();
    ++cycle_;
    if (sim_.clock.Now() < end_s_) {
      QueueCycle();
    } else {
      sim_.keys.Answer(kEnd + kEnter);  // EXIT
    }
  };
}

SoakCheck SoakRun::Look(SoakCheck::Where where, int item) const {
  return SoakCheck{where,
                   cycle_,
                   item,
                   sim_.clock.Now(),
                   sim_.program->windows.depth(),
                   sim_.disk->open_files(),
                   sim_.program->files.open_count(),
                   OpenDescriptors(),
                   FilesHeldOpen(sim_.folder)};
}

void SoakRun::QueueCycle() { sim_.keys.Answer(CycleKeys(cycle_)); }

bool SoakRun::Run(double virtual_seconds, const std::function<void(const SoakCheck&)>& on_check,
                  const std::function<void(int cycle)>& on_cycle) {
  on_check_ = on_check;
  on_cycle_ = on_cycle;
  end_s_ = sim_.clock.Now() + virtual_seconds;
  sim_.clock.set_limit(end_s_ + 3600);
  descriptors_at_start_ = OpenDescriptors();
  QueueCycle();
  const bool ended_through_exit = sim_.RunProgram();
  SoakCheck last = Look(SoakCheck::Where::kMenu, 0);
  last.cycle = cycles_;
  on_check_(last);
  return ended_through_exit;
}

}  // namespace tonelark
