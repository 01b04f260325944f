#include "copy/copy_session.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <optional>
#include <string_view>
#include <vector>

#include "common/summary_window.h"
#include "common/wrapped.h"
#include "copy/answer_input.h"
#include "copy/drill.h"
#include "copy/history.h"
#include "copy/session_plan.h"
#include "copy/summary.h"
#include "engine/marking.h"
#include "engine/timing.h"
#include "shell/number_text.h"
#include "shell/plain_mode.h"

namespace tonelark {

namespace {

constexpr char kTitleHead[] = "Tonelark 3.01 - copy practice - ";
constexpr char kBeginText[] = "press a key to begin";
constexpr char kKeysText[] = " - F2 again - Esc ends";
constexpr char kSummaryTitle[] = "the session in figures";
constexpr char kPendingGlyph = '\xFA';  // a middle dot for each character still to come
constexpr char kMissingGlyph = '_';
constexpr char kPressAKey[] = "Press a key";
constexpr double kPauseBetweenGroupsSeconds = 1;
constexpr std::size_t kConfusionsShown = 5;
// The summary's lines start two columns inside its frame and end one short of it.
constexpr std::size_t kSummaryTextWidth = 74;
constexpr double kGapLeadSeconds = 0.01;
// The widest word of the list and the widest made-up call: the sheet's cells
// for those materials.
constexpr int kWordCellWidth = 10;
constexpr int kCallCellWidth = 7;

// The sheet: rows 4 to 25 under the title bar, each line of groups taking
// the sent row, the answer row and a blank.
constexpr int kSheetTop = 4;
constexpr int kFirstLineRow = 5;
constexpr int kRowsPerLine = 3;
// Seven lines of three rows from row 5 end exactly at row 25; one more would put its groups below
// the screen.
constexpr int kLinesOnSheet = 7;
constexpr int kFirstCol = 2;
constexpr int kGroupGap = 2;

// Colours: the sheet in the trainer's white on blue, the sent group in
// yellow, right answers light green, faults light red.
constexpr Colours kSheet = kWhiteOnBlue;
constexpr Colours kPending{Colour::kLightGrey, Colour::kBlue};
constexpr Colours kSent = kYellowOnBlue;
constexpr Colours kRight{Colour::kLightGreen, Colour::kBlue};
constexpr Colours kFault{Colour::kLightRed, Colour::kBlue};
constexpr Colours kNotice = kYellowOnBlue;

// Every title text takes the whole bar, so a shorter one covers a longer.
std::string TitleText(const std::string& tail) {
  std::string text = std::string(kTitleHead) + tail;
  // The text is centred, with an odd blank going to the right: the title for "group 1 of 20" has
  // 67 characters, which leaves 4 blanks before it and 5 after.
  const std::size_t width = 76;
  if (text.size() < width) {
    const std::size_t left = (width - text.size()) / 2;
    text = std::string(left, ' ') + text + std::string(width - text.size() - left, ' ');
  }
  return text;
}

class CopySession {
 public:
  CopySession(const CopyKit& p, const CopySetup& setup)
      : p_(p),
        setup_(setup),
        cell_width_(setup.material == CopyMaterial::kWords   ? kWordCellWidth
                    : setup.material == CopyMaterial::kCalls ? kCallCellWidth
                                                             : setup.groupSize) {}

  void Run();

 private:
  // kQuit means that Esc was pressed; a caller that gets it has to hand it on without marking the
  // group.
  enum class Outcome { kGoOn, kQuit };

  void ShowIntro();
  // One group, from the draw to its marks; kQuit when Esc ended the session.
  Outcome PlayGroup(int number);
  // Keys the group, feeding the keys typed meanwhile to the answer (or
  // keeping them for what follows). Stops at once on Esc.
  Outcome KeyGroup(const std::string& group, AnswerInput& answer, bool& repeat);
  // Feeds the keys typed until the clock reaches `until` to the answer.
  Outcome TakeKeysUntil(double until, AnswerInput& answer, bool& repeat);
  Outcome Handle(const std::string& pressed, AnswerInput& answer, bool& repeat);
  Outcome PauseAfter(const std::string& group);
  void PlaceGroup(int number);
  void ShowPending(const std::string& group);
  void ShowAnswer(const AnswerInput& answer);
  void ShowMarks(const std::vector<Mark>& marks);
  void SaveToHistory();
  void ShowSummary();
  std::vector<std::string> SummaryLines() const;

  const CopyKit& p_;
  const CopySetup& setup_;
  int cell_width_;  // the sheet's columns for one group, word or call
  SessionPlan plan_;
  SessionTally tally_;
  double sound_end_ = 0;             // when the group last keyed stopped sounding
  std::deque<std::string> carried_;  // keys typed after an answer was complete
  // The line of groups last placed, counted from 0 over the whole session and not just over those
  // on the sheet; a change of it is what makes PlaceGroup scroll.
  int line_ = 0;
  int row_ = kFirstLineRow;
  int col_ = kFirstCol;
  std::string saved_note_;
};

void CopySession::Run() {
  Console& console = p_.console;
  plan_ = PlanSession(p_.disk, p_.tables, setup_);
  console.Color(kSheet);
  console.Cls();
  p_.sender.SweepUp();
  WindowGuard title(p_.windows, TitleBarSpec(kYellowOnRed, kBorderDoubleSides));
  p_.windows.WindowPrint(1, TitleText(kBeginText));
  console.ViewPrint(kSheetTop, Screen::kRows);
  ShowIntro();
  p_.random.Randomize(std::floor(console.Timer() / 4));
  const std::string start = console.WaitKey([this] { p_.random.Next(); });
  bool quit = start == key::kEsc;
  if (!quit) {
    console.Color(kSheet);
    console.Cls();
  }
  for (int number = 1; !quit && number <= setup_.groups; ++number) {
    p_.windows.WindowPrint(
        1, TitleText(std::string(NamesOf(setup_.material).one) + " " + std::to_string(number) + " of " +
                     std::to_string(setup_.groups) + kKeysText));
    quit = PlayGroup(number) == Outcome::kQuit;
  }
  if (quit) {
    p_.speaker.Hush();  // Esc stops the sound the learner hears at once
  } else {
    p_.speaker.Tone(0, 0);
  }
  SaveToHistory();
  ShowSummary();
  console.ViewPrintReset();
  console.Color(kSheet);
  console.Cls();
  title.Remove();
}

void CopySession::ShowIntro() {
  Console& console = p_.console;
  std::string from = "Copy practice: " + std::to_string(setup_.groups) +
                     (setup_.groups == 1 ? " group of " : " groups of ") + std::to_string(setup_.groupSize) +
                     " from " + plan_.chars;
  if (setup_.material == CopyMaterial::kWords) {
    from = "Copy practice: " + std::to_string(setup_.groups) + (setup_.groups == 1 ? " word" : " words") +
           " from the word list";
  } else if (setup_.material == CopyMaterial::kCalls) {
    from = "Copy practice: " + std::to_string(setup_.groups) +
           (setup_.groups == 1 ? " call sign" : " call signs") + ", made up from the prefixes";
  }
  if (plan_.kochLevel > 0) {
    from += " (Koch level " + std::to_string(plan_.kochLevel) + ")";
  }
  // Two lines at most: 40 characters and the words around them.
  int row = kSheetTop + 1;
  for (const std::string& line : Wrapped(from, Screen::kCols - kFirstCol - 1)) {
    console.Locate(row++, kFirstCol);
    console.Print(line);
  }
  console.Locate(kSheetTop + 3, kFirstCol);
  console.Print("Type what you hear, as soon as you like. Enter ends an answer early.");
  console.Locate(kSheetTop + 4, kFirstCol);
  console.Print("F2 keys the group again. Esc ends the session.");
  console.Locate(kSheetTop + 6, kFirstCol);
  console.Print("Press a key to begin.");

  const std::vector<std::string> warnings = SessionWarnings(setup_, plan_);
  console.Color(kNotice);
  row = kSheetTop + 9;
  for (const std::string& warning : warnings) {
    for (const std::string& line : Wrapped("Warning: " + warning, Screen::kCols - kFirstCol - 1)) {
      console.Locate(row++, kFirstCol);
      console.Print(line);
    }
  }
  console.Color(kSheet);
  console.Locate(kSheetTop + 6, kFirstCol + 21);
}

CopySession::Outcome CopySession::PlayGroup(int number) {
  Console& console = p_.console;
  const std::string group = DrawGroup(plan_, p_.tables, p_.random, setup_.groupSize);
  PlaceGroup(number);
  ShowPending(group);
  AnswerInput answer(group.size());
  bool repeat = false;
  // Keys typed after the last answer was complete start this one.
  while (!carried_.empty()) {
    const std::string pressed = carried_.front();
    carried_.pop_front();
    if (Handle(pressed, answer, repeat) == Outcome::kQuit) {
      return Outcome::kQuit;
    }
  }
  ShowAnswer(answer);
  do {
    repeat = false;
    if (KeyGroup(group, answer, repeat) == Outcome::kQuit) {
      return Outcome::kQuit;
    }
  } while (repeat);
  p_.screen.ShowCursor(true);
  while (!answer.done()) {
    const std::string pressed = console.WaitKey();
    if (Handle(pressed, answer, repeat) == Outcome::kQuit) {
      p_.screen.ShowCursor(false);
      return Outcome::kQuit;
    }
    while (repeat) {
      repeat = false;
      if (KeyGroup(group, answer, repeat) == Outcome::kQuit) {
        p_.screen.ShowCursor(false);
        return Outcome::kQuit;
      }
    }
  }
  p_.screen.ShowCursor(false);
  const std::vector<Mark> marks = MarkAnswer(group, answer.text());
  HoldAfterSound(p_.clock, sound_end_, setup_.echoDelaySeconds);
  ShowMarks(marks);
  tally_.Add(marks);
  if (number == setup_.groups) {
    return Outcome::kGoOn;
  }
  return PauseAfter(group);
}

CopySession::Outcome CopySession::KeyGroup(const std::string& group, AnswerInput& answer, bool& repeat) {
  const Keying keying = p_.sender.keying();
  const double gap_seconds = CharacterGapTicks(keying) / Speaker::kTicksPerSecond;
  for (char sign : group) {
    const std::optional<int> entry = p_.tables.FindCode(std::string_view(&sign, 1));
    p_.sender.SendCode(*entry, "", keying);  // no echo: the learner copies by ear
    sound_end_ = p_.clock.Now();
    // The keyer returns as the character gap begins: keys typed during the
    // gap show at once, those typed while the elements sound right after.
    // The wait ends a little early so the next character is queued before
    // the gap runs out and the rhythm stays exact.
    if (TakeKeysUntil(p_.clock.Now() + gap_seconds - kGapLeadSeconds, answer, repeat) == Outcome::kQuit) {
      return Outcome::kQuit;
    }
  }
  return Outcome::kGoOn;
}

CopySession::Outcome CopySession::TakeKeysUntil(double until, AnswerInput& answer, bool& repeat) {
  Console& console = p_.console;
  do {
    for (std::string pressed = console.Inkey(); !pressed.empty(); pressed = console.Inkey()) {
      if (Handle(pressed, answer, repeat) == Outcome::kQuit) {
        return Outcome::kQuit;
      }
    }
  } while (console.WaitSecondsOrKey(until - p_.clock.Now()));
  return Outcome::kGoOn;
}

// The one place where the result of AnswerInput::Take becomes action. It reports only Esc through
// its return value; F2 goes into `repeat`, which the caller clears before it keys the group again.
CopySession::Outcome CopySession::Handle(const std::string& pressed, AnswerInput& answer, bool& repeat) {
  switch (answer.Take(pressed)) {
    case KeyAction::kQuit:
      return Outcome::kQuit;
    case KeyAction::kRepeat:
      repeat = true;
      break;
    case KeyAction::kLater:
      // Added at the back, so the keys reach the next answer in the order they were typed.
      carried_.push_back(pressed);
      break;
    case KeyAction::kTyped:
    case KeyAction::kDone:
      // An Enter that completes the answer comes here as well; the text is unchanged and is simply
      // printed again.
      ShowAnswer(answer);
      break;
    case KeyAction::kIgnored:
      break;
  }
  return Outcome::kGoOn;
}

// A moment between groups. An Enter then is the habit of ending an answer
// that its last character had already ended, and goes; F2 keys the group
// just marked again; any other key begins the next answer.
CopySession::Outcome CopySession::PauseAfter(const std::string& group) {
  Console& console = p_.console;
  Clock& clock = p_.clock;
  double until = clock.Now() + kPauseBetweenGroupsSeconds;
  for (;;) {
    std::string pressed;
    if (!carried_.empty()) {
      pressed = carried_.front();
      carried_.pop_front();
    } else {
      const double left = until - clock.Now();
      if (left <= 0 || !console.WaitSecondsOrKey(left)) {
        return Outcome::kGoOn;
      }
      pressed = console.Inkey();
    }
    if (pressed == key::kF2) {
      AnswerInput finished(0);
      bool again = false;
      if (KeyGroup(group, finished, again) == Outcome::kQuit) {
        return Outcome::kQuit;
      }
      until = clock.Now() + kPauseBetweenGroupsSeconds;
    } else if (pressed == key::kEsc) {
      return Outcome::kQuit;
    } else if (pressed != key::kEnter) {
      carried_.push_front(pressed);
      return Outcome::kGoOn;
    }
  }
}

void CopySession::PlaceGroup(int number) {
  const int per_line = std::max(1, (Screen::kCols - kFirstCol + kGroupGap) / (cell_width_ + kGroupGap));
  const int index = number - 1;
  const int line = index / per_line;
  if (line != line_) {
    line_ = line;
    if (line >= kLinesOnSheet) {
      // The sheet is full: everything moves up one line of groups.
      p_.console.Locate(Screen::kRows, 1);
      for (int i = 0; i < kRowsPerLine; ++i) {
        p_.console.PrintLine();
      }
    }
  }
  row_ = kFirstLineRow + kRowsPerLine * std::min(line, kLinesOnSheet - 1);
  col_ = kFirstCol + (index % per_line) * (cell_width_ + kGroupGap);
}

// Shows how many characters are coming without giving them away; ShowMarks later prints the sent
// group over the dots.
void CopySession::ShowPending(const std::string& group) {
  p_.console.Color(kPending);
  p_.console.Locate(row_, col_);
  p_.console.Print(std::string(group.size(), kPendingGlyph));
  p_.console.Color(kSheet);
}

void CopySession::ShowAnswer(const AnswerInput& answer) {
  Console& console = p_.console;
  console.Color(kSheet);
  console.Locate(row_ + 1, col_);
  console.Print(answer.text() + std::string(cell_width_ - answer.text().size(), ' '));
  console.Locate(row_ + 1,
                 col_ + static_cast<int>(std::min(answer.text().size(), std::size_t(cell_width_ - 1))));
}

// Prints the marks column by column, the sent character above and the typed one or the missing
// glyph below it, and leaves the sheet's colour set for what is printed next.
void CopySession::ShowMarks(const std::vector<Mark>& marks) {
  Console& console = p_.console;
  for (std::size_t i = 0; i < marks.size(); ++i) {
    const Mark& mark = marks[i];
    const int col = col_ + static_cast<int>(i);
    console.Color(kSent);
    console.Locate(row_, col);
    console.Print(std::string(1, mark.sent));
    console.Locate(row_ + 1, col);
    switch (mark.kind) {
      case MarkKind::kRight:
        console.Color(kRight);
        console.Print(std::string(1, mark.typed));
        break;
      case MarkKind::kWrong:
        console.Color(kFault);
        console.Print(std::string(1, mark.typed));
        break;
      case MarkKind::kMissing:
        console.Color(kFault);
        console.Print(std::string(1, kMissingGlyph));
        break;
    }
  }
  console.Color(kSheet);
}

void CopySession::SaveToHistory() {
  saved_note_ = SaveSessionToHistory(p_.disk, setup_, plan_, tally_, p_.sender.settings().speedWpm);
}

std::vector<std::string> CopySession::SummaryLines() const {
  std::vector<std::string> lines;
  const Tally total = tally_.Total();
  const MaterialNames names = NamesOf(setup_.material);
  lines.push_back("Copy practice: " + std::to_string(tally_.groups()) + " of " +
                  std::to_string(setup_.groups) + " " + names.many + ", " + std::to_string(total.right) +
                  " of " + std::to_string(total.sent) + " characters right (" +
                  std::to_string(Percent(total)) + " %)");
  if (setup_.material == CopyMaterial::kGroups) {
    lines.emplace_back();
  } else {
    const Tally whole = tally_.whole();
    lines.push_back(std::string("Whole ") + names.many + " right: " + std::to_string(whole.right) + " of " +
                    std::to_string(whole.sent) + " (" + std::to_string(Percent(whole)) + " %)");
  }
  // Four columns of "E   12/12   100 %" two blanks apart, in the order of
  // the set: kSummaryTextWidth in all.
  std::string row;
  int in_row = 0;
  for (char sign : plan_.chars) {
    const auto found = tally_.perChar().find(sign);
    if (found == tally_.perChar().end()) {
      continue;
    }
    char cell[40];
    std::snprintf(cell, sizeof cell, "%s%c %4d/%-4d %3d %%", in_row == 0 ? "" : "  ", sign,
                  found->second.right, found->second.sent, Percent(found->second));
    row += cell;
    if (++in_row == 4) {
      lines.push_back(row);
      row.clear();
      in_row = 0;
    }
  }
  if (!row.empty()) {
    lines.push_back(row);
  }
  if (tally_.groups() > 0) {
    lines.emplace_back();
  }
  const std::vector<Confusion> confused = tally_.MostConfused(kConfusionsShown);
  if (confused.empty()) {
    lines.emplace_back("No character was taken for another.");
  } else {
    // The pairs on a line of their own, so five of them fit the window.
    lines.emplace_back("Most confused (sent as typed):");
    std::string text;
    for (const Confusion& c : confused) {
      text += "  ";
      text += c.sent;
      text += " as ";
      text += c.typed;
      text += " " + std::to_string(c.count) + "x";
    }
    lines.push_back(text);
  }
  lines.push_back("Copy speed:" + NumberText(CopySpeedWpm(p_.sender.settings().speedWpm, total)) +
                  " wpm (keyed at" + NumberText(p_.sender.settings().speedWpm) + " wpm)");
  if (const std::string verdict = KochVerdict(p_.tables, setup_, plan_, tally_); !verdict.empty()) {
    lines.push_back(verdict);
  }
  for (const std::string& line : Wrapped(saved_note_, kSummaryTextWidth)) {
    lines.push_back(line);
  }
  lines.emplace_back();
  lines.emplace_back(kPressAKey);
  return lines;
}

void CopySession::ShowSummary() {
  p_.windows.WindowPrint(1, TitleText(kSummaryTitle));
  ShowSummaryWindow(p_.console, p_.windows, p_.speaker, SummaryLines());
}

}  // namespace

void RunCopySession(const CopyKit& p, const CopySetup& setup) { CopySession(p, setup).Run(); }

}  // namespace tonelark
