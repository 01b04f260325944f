// The fixture of the random generators of the main menu, run through the
// menu on the simulated PC: choosing the item, pressing the stop key once the
// screen shows enough, naming the recording, and reading back what was shown
// and keyed.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "generators/generator_kit.h"
#include "shell/random.h"
#include "tests/support/morse_reader.h"
#include "tests/support/program_test.h"

namespace tonelark {

// A row as CP437 bytes, one a column, trailing blanks dropped.
std::string RowOf(const Screen& screen, int row);
// Every row as RowOf gives it, each followed by a line end.
std::string ScreenText(const Screen& screen);
// The lines of a file without their CR LF; "<no CR LF>" marks a torn end.
std::vector<std::string> LinesOf(const std::string& file);

// How many draws were thrown away before a run's first draw: the n for which
// a generator seeded with floor(s / divisor), s being `from_s` or a second
// later (the clock may tick over in between), then drawn n times, gives what
// `matches` looks for. Nothing when no n below 10000 does.
std::optional<int> DrawsThrownAway(double from_s, int divisor, const std::function<bool(Random&)>& matches);

class GeneratorTest : public ProgramTest {
 protected:
  // `item`: the mode's main-menu item; `sending_text`: what its status line
  // shows while it sends. The derived fixture calls SetUpProgram().
  GeneratorTest(int item, void (*run_mode)(const GeneratorKit&), std::string sending_text);

  // Runs start-up and puts the mode in its menu item, wrapped so that each run
  // counts in `runs` and `returns` and arms the stop. Forgets what earlier
  // runs returned and what was seen. A fixture that keeps more of the fresh
  // program extends it.
  virtual void SetUpProgram();
  // A new program on the same PC and folder, set up by SetUpProgram().
  void RestartProgram();
  // Leaves nothing in the folder but settings that record.
  void ClearFolderButRecordingSettings();
  // Puts the mode in its item so that runs 1, 3, 5... record and are given an
  // empty name as soon as they stop, and the others do not record; each run
  // begins by typing its keys. Counts `runs` and `depth_after_return`.
  void RecordEveryOtherRun(const std::string& odd_run_keys, const std::string& even_run_keys);

  void Recording(bool on);
  // The keys that choose the item from the top of the main menu.
  std::string MenuKeys() const;

  // Chooses the item (from `start_s` on).
  void ChooseItem();
  // Types `answer` `after_s` seconds after the choice, catching the screen in
  // `view` a tenth of a second before.
  void AnswerAt(double after_s, const std::string& answer, std::optional<Screen>& view);
  // Chooses the item and presses the start key two seconds later, so that
  // the title can be looked at first.
  void ChooseAndStart();

  bool Sending() const;

  // Watches the screen every 5 ms of virtual time from the start of the mode
  // and presses the stop key once it is sending and `stop_when` holds; the
  // name (and Enter) follows 3 seconds later, or at once when typed ahead,
  // and `second_name` (and Enter), when set, 10 seconds later.
  void Arm();

  // Remembers whether `text` was ever on the screen, looking every 5 ms.
  void WatchFor(const std::string& text, std::uint64_t looked_at_version = ~std::uint64_t{0});
  bool Seen(const std::string& text) const;

  // What was keyed since the choice, as text and sign by sign.
  std::string Heard() const;
  std::vector<HeardSign> HeardSigns() const;
  // A row of the screen as it was when the stop key was pressed.
  std::string SentRow(int row) const;

  // The naming at the end, over the answers that matter: Enter alone (kept
  // as `working`), a free name `mine`, the name of a file that exists
  // (`taken`, written in lower case before each run; the notice, the other
  // file untouched, and the name asked again: Enter then keeps the recording
  // as `working`, `mine` names it) and a bad name (error 64, the menu). Each run starts with `start` and
  // stops once `stop` holds; `check_recording` gets the kept file and the screen as it was when stopped, and
  // `check_after` runs after each case.
  void ExpectNamingAtTheEnd(
      const std::string& working, const std::string& mine, const std::string& taken,
      const std::function<bool()>& stop, const std::function<void()>& start,
      const std::function<void(const std::string& file)>& check_recording,
      const std::function<void()>& check_after = [] {});

  std::function<bool()> stop_when = [] { return true; };
  std::optional<std::string> name;
  std::optional<std::string> name_typed_ahead;
  std::optional<std::string> second_name;
  bool armed = false;
  std::uint64_t watched_version = 0;
  int runs = 0;
  int returns = 0;
  int depth_after_return = 0;
  double start_s = 0;
  double pressed_s = 0;
  std::optional<Screen> title_view;
  std::optional<Screen> sent;
  std::optional<Screen> prompt_view;
  std::vector<std::string> seen;
  // The attribute of the screen's first cell when each seen text was first
  // seen: the colours a notice cleared the screen in.
  std::map<std::string, std::uint8_t> seen_backdrop;
  // The colours the taken-name notice must stand on, checked by
  // ExpectNamingAtTheEnd when set.
  std::optional<std::uint8_t> taken_notice_attr;

 private:
  void Watch();

  int item_;
  Mode run_mode_;
  std::string sending_text_;
};

}  // namespace tonelark
