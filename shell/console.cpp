#include "shell/console.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "shell/number_text.h"

namespace tonelark {

namespace {

// How often a wait with something to do at every look looks at the keyboard,
// and how long a plain wait for a key sleeps at most between looks. The real
// terminal wakes it at once for a key, a resize or a signal, so the nap is
// long: a program waiting in a menu wakes about once a second.
constexpr double kKeyPollSeconds = 0.001;
constexpr double kKeyNapSeconds = 1.0;
constexpr std::size_t kLineMax = 255;
constexpr char kRedoFromStart[] = "Redo from start";
constexpr int kBeepHz = 800;
constexpr double kBeepTicks = 0.25 * Speaker::kTicksPerSecond;
constexpr double kBeepGapTicks = 1;

bool IsExtendedKey(const std::string& key) { return key.size() == 2 && key[0] == '\0'; }

}  // namespace

Console::Console(Pc& pc) : pc_(pc) {}

void Console::Color(Colours colours) {
  if (colours.bg > Colour::kLightGrey) {
    throw BasicError(kIllegalFunctionCall);
  }
  colours_ = colours;
}

std::uint8_t Console::attr() const { return TextAttr(colours_); }

void Console::Cls() {
  const Cell blank{' ', attr()};
  for (int r = region_top_; r <= region_bottom_; ++r) {
    for (int c = 1; c <= Screen::kCols; ++c) {
      pc_.screen.Set(r, c, blank);
    }
  }
  row_ = region_top_;
  col_ = 1;
  SyncCursor();
}

void Console::ViewPrint(int top, int bottom) {
  if (top < 1 || bottom > Screen::kRows || top > bottom) {
    throw BasicError(kIllegalFunctionCall);
  }
  region_top_ = top;
  region_bottom_ = bottom;
  row_ = top;
  col_ = 1;
  SyncCursor();
}

void Console::ViewPrintReset() { ViewPrint(1, Screen::kRows); }

void Console::Locate(int row, int col) {
  if (row < 1 || row > Screen::kRows || col < 1 || col > Screen::kCols) {
    throw BasicError(kIllegalFunctionCall);
  }
  row_ = row;
  col_ = col;
  SyncCursor();
}

void Console::LocateRow(int row) { Locate(row, col_ > Screen::kCols ? Screen::kCols : col_); }

void Console::SyncCursor() { pc_.screen.SetCursor(row_, col_ > Screen::kCols ? Screen::kCols : col_); }

void Console::ScrollRegion() {
  for (int r = region_top_; r < region_bottom_; ++r) {
    for (int c = 1; c <= Screen::kCols; ++c) {
      pc_.screen.Set(r, c, pc_.screen.At(r + 1, c));
    }
  }
  const Cell blank{' ', attr()};
  for (int c = 1; c <= Screen::kCols; ++c) {
    pc_.screen.Set(region_bottom_, c, blank);
  }
}

void Console::NewLine() {
  col_ = 1;
  if (row_ == region_bottom_) {
    ScrollRegion();
  } else if (row_ < Screen::kRows) {
    ++row_;
  }
  SyncCursor();
}

void Console::PutGlyph(std::uint8_t glyph) {
  // A line that filled column 80 wraps only when more text follows, so a
  // full line followed by a line end gives no empty line.
  if (col_ > Screen::kCols) {
    NewLine();
  }
  pc_.screen.Set(row_, col_, Cell{glyph, attr()});
  last_glyph_row_ = row_;
  last_glyph_col_ = col_;
  ++col_;
  SyncCursor();
}

void Console::Print(std::string_view text) {
  for (char ch : text) {
    PutGlyph(static_cast<std::uint8_t>(ch));
  }
}

void Console::PrintLine(std::string_view text) {
  Print(text);
  NewLine();
}

void Console::Focus(int row, int col) {
  pc_.screen.SetCursor(std::clamp(row, 1, Screen::kRows), std::clamp(col, 1, Screen::kCols));
}

void Console::PrintEcho(std::string_view text) {
  Print(text);
  if (!text.empty()) {
    Focus(last_glyph_row_, last_glyph_col_);
  }
}

std::string Console::Inkey() { return pc_.keys.Poll(); }

std::string Console::WaitKey(const std::function<void()>& on_poll) {
  for (;;) {
    std::string key = pc_.keys.Poll();
    if (key.empty()) {
      pc_.keys.AwaitKey();
      key = pc_.keys.Poll();
    }
    if (on_poll) {
      on_poll();
    }
    if (!key.empty()) {
      return key;
    }
    // A wait for the learner: the sound plays out, and a key sounds at once.
    pc_.clock.AwaitKeyUntil(pc_.clock.Now() + (on_poll ? kKeyPollSeconds : kKeyNapSeconds));
  }
}

bool Console::WaitSecondsOrKey(double seconds) {
  const double deadline = pc_.clock.Now() + seconds;
  for (;;) {
    if (pc_.keys.KeyWaiting()) {
      return true;
    }
    const double now = pc_.clock.Now();
    if (now >= deadline) {
      return false;
    }
    pc_.clock.SleepUntilKeyOr(std::min(deadline, now + kKeyNapSeconds));
  }
}

std::string Console::ReadLine() {
  std::string line;
  // Where each typed character stands, so Backspace can take it back even
  // across a wrap or a scroll.
  struct Spot {
    int row, col;
  };
  std::vector<Spot> spots;
  auto erase_last = [&] {
    const Spot spot = spots.back();
    spots.pop_back();
    line.pop_back();
    pc_.screen.Set(spot.row, spot.col, Cell{' ', attr()});
    row_ = spot.row;
    col_ = spot.col;
    SyncCursor();
  };
  // The cursor shows where the typing goes, for as long as the line is open.
  pc_.screen.ShowCursor(true);
  for (;;) {
    const std::string pressed = WaitKey();
    if (IsExtendedKey(pressed)) {
      continue;
    }
    if (pressed == key::kEnter) {
      pc_.screen.ShowCursor(false);
      NewLine();
      return line;
    }
    if (pressed == key::kBackspace) {
      if (!line.empty()) {
        erase_last();
      }
      continue;
    }
    if (pressed == key::kEsc) {
      while (!line.empty()) {
        erase_last();
      }
      continue;
    }
    if (line.size() >= kLineMax) {
      continue;
    }
    if (col_ > Screen::kCols) {
      if (row_ == region_bottom_) {
        // The wrap scrolls the region: what is typed moves up a row.
        for (Spot& spot : spots) {
          --spot.row;
        }
      }
      NewLine();
    }
    const char ch = pressed[0];
    spots.push_back(Spot{row_, col_});
    PutGlyph(static_cast<std::uint8_t>(ch));
    line += ch;
  }
}

std::string Console::LineInput(std::string_view prompt) {
  Print(prompt);
  Print("? ");
  return ReadLine();
}

std::string Console::LineInputPlain() { return ReadLine(); }

float Console::InputNumber(std::string_view prompt) {
  for (;;) {
    const std::string typed = LineInput(prompt);
    if (const std::optional<float> value = ParseNumber(typed)) {
      return *value;
    }
    PrintLine(kRedoFromStart);
  }
}

void Console::Beep() {
  pc_.speaker.Tone(kBeepHz, kBeepTicks);
  pc_.speaker.Tone(0, kBeepGapTicks);
}

double Console::Timer() const { return pc_.clock.SecondsSinceMidnight(); }

}  // namespace tonelark
