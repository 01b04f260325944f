/*
 * Lets a test look at the program's screen, files and tones. Row and ScreenDump read through
 * view(), so a snapshot taken by LookAt replaces what they see, while LiveScreen and WhenShown
 * stay with the running screen. Looks are scheduled on the virtual clock, so a test sets them up
 * before the run.
 */
#include "tests/support/program_test.h"

namespace tonelark {

ProgramTest::ProgramTest() : SimProgram(SeedDataFolder()) {}

// Ends the program while snapshot and the SimProgram base are still whole.
ProgramTest::~ProgramTest() { program.reset(); }

std::string ProgramTest::ReadFile(const std::string& name) const {
  EXPECT_TRUE(FileExists(name)) << name << " is missing";
  return FileBytes(name);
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

std::string ProgramTest::LiveScreen() const {
  std::string text;
  for (int row = 1; row <= Screen::kRows; ++row) {
    text += screen.RowBytes(row) + "\n";
  }
  return text;
}

// Schedules itself again every 0.01 s until the text is found, then stops, so the action runs
// once. Text split over two rows is not found, as a line end stands between them.
void ProgramTest::WhenShown(const std::string& text, std::function<void()> action) {
  clock.At(clock.Now() + 0.01, [this, text, action] {
    if (LiveScreen().find(text) != std::string::npos) {
      action();
    } else {
      WhenShown(text, action);
    }
  });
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

// Both sweeps have 18 tones, 36 entries together.
std::vector<int> SweepUpHz() {
  return {1000, 100, 2000, 200, 3000, 300, 4000, 400, 5000, 500, 6000, 600, 7000, 700, 8000, 800, 9000, 900};
}

std::vector<int> SweepDownHz() {
  return {9000, 1500, 8000, 1400, 7000, 1300, 6000, 1200, 5000,
          1100, 4000, 1000, 3000, 900,  2000, 800,  700,  1000};
}

}  // namespace tonelark
