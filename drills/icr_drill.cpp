/*
 * Keys single characters, times the learner's answers, and turns them into a summary window and
 * one history line. Run leads: it shows the intro, has the reaction time measured, then calls
 * PlayChar once per character to draw, key, wait and record. Tries from the history and from this
 * session together weigh the draw and decide what is known, while the saved line and the summary's
 * figures hold this session's alone. Esc during the beeps or the characters travels as a thrown
 * Quit that Run catches, so answers given before it are still saved and shown.
 */
#include "drills/icr_drill.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <utility>

#include "common/random_draw.h"
#include "engine/keyer.h"
#include "engine/timing.h"
#include "engine/upper_case.h"
#include "shell/colours.h"
#include "shell/number_text.h"

namespace tonelark {

namespace {

constexpr char kName[] = "instant character recognition";
constexpr char kDrill[] = "icr";
constexpr double kBeforeBeepSeconds = 1.0;  // and up to kBeepSpreadMs more
constexpr int kBeepSpreadMs = 1500;
constexpr double kPauseSeconds = 1.0;

constexpr int kSheetTop = 4;
constexpr int kTextCol = 2;
constexpr int kCellWidth = 11;
// The cells start at columns 2, 13 and so on to 68; a cell's text is 7 wide for times under
// 100,000 ms, so the last one ends at column 74.
constexpr int kCellsPerRow = 7;
constexpr int kFirstCellRow = 6;

constexpr Colours kSheet = kWhiteOnBlue;
constexpr Colours kRight{Colour::kLightGreen, Colour::kBlue};
constexpr Colours kFault{Colour::kLightRed, Colour::kBlue};

// 20 gives "20" and 22.5 gives "22.5". IcrHistoryTries compares this text with the wpm field that
// HistoryLine wrote, so another format here would no longer match the lines already in the
// history.
std::string WpmText(float wpm) {
  char text[16];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(wpm));
  return text;
}

int Millis(double seconds) { return static_cast<int>(std::lround(seconds * 1000)); }

// Thrown by the waits when Esc ends the drill.
struct Quit {};

class IcrDrill {
 public:
  // Keeps references to all three arguments, so they must outlive the drill. The past tries are
  // read once, here, and stay as they are while the drill runs.
  IcrDrill(const DrillServices& s, const IcrSetup& setup, const DrillHistory& history)
      : s_(s),
        setup_(setup),
        history_(history),
        keying_(KeyingFor(setup.settings, setup.scale)),
        past_(IcrHistoryTries(history.lines, setup.settings.speedWpm)) {}

  void Run();

 private:
  void ShowIntro();
  void Calibrate();
  // One beep answered: the seconds from its start to the key.
  double OneBeep(int number);
  char DrawChar() const;
  void PlayChar(int number);
  void KeyChar(char sign);
  void DropWaitingKeys();
  // Waits `seconds`, or until a key; Esc ends the drill.
  void Pause(double seconds);
  std::string WaitKeyOrQuit();
  void ShowCell(int number, const std::string& text, bool right);
  std::vector<std::string> SummaryLines(const std::string& saved) const;
  std::string HistoryLine() const;

  const DrillServices& s_;
  const IcrSetup& setup_;
  const DrillHistory& history_;
  Keying keying_;
  IcrTries past_;            // the history's, at this speed
  IcrTries session_;         // this drill's
  std::vector<char> order_;  // the characters as tried, for the summary's order
  // Seconds. Set with calibrated_ at the end of Calibrate, so an Esc among the beeps leaves 0 and
  // false.
  double reaction_s_ = 0;
  bool calibrated_ = false;
  int done_ = 0;
};

void IcrDrill::Run() {
  Console& console = s_.console;
  console.Color(kSheet);
  console.Cls();
  SweepUp(s_.speaker);
  WindowGuard title(s_.windows, TitleBarSpec(kYellowOnRed, kBorderDoubleSides));
  s_.windows.WindowPrint(1, DrillTitle(kName, "press a key to begin"));
  ShowIntro();
  // Timer values 1001 and 1003 give the same seed, 250. Each call of the callback below uses up
  // one number, so the draws also depend on how often it ran before the key came.
  s_.random.Randomize(std::floor(console.Timer() / 4));
  bool quit = console.WaitKey([this] { s_.random.Next(); }) == key::kEsc;
  try {
    if (!quit) {
      Calibrate();
      console.Color(kSheet);
      console.Cls();
      console.Locate(kSheetTop + 1, kTextCol);
      // On row 5, just above the cells: ShowCell clears from row 6 down, so this line stays
      // through the whole drill.
      console.Print("Reaction time" + NumberText(static_cast<float>(Millis(reaction_s_))) +
                    " ms, taken off every response. Times in ms.");
    }
    for (int number = 1; !quit && number <= setup_.count; ++number) {
      s_.windows.WindowPrint(1, DrillTitle(kName, "character " + std::to_string(number) + " of " +
                                                      std::to_string(setup_.count) + " - Esc ends"));
      PlayChar(number);
    }
  } catch (const Quit&) {
    quit = true;
  }
  if (quit) {
    s_.speaker.Hush();
  } else {
    s_.speaker.Tone(0, 0);
  }
  std::string saved = "No character was answered: the history is left as it was.";
  // Reached after Esc too: a drill of 50 ended after 12 answers is saved with chars=12/50. The
  // save comes before the summary because the summary shows its outcome.
  if (done_ > 0) {
    saved = SaveDrillLine(history_, HistoryLine());
  }
  s_.windows.WindowPrint(1, DrillTitle(kName, "the drill in figures"));
  ShowDrillSummary(s_, SummaryLines(saved));
  console.Color(kSheet);
  console.Cls();
  title.Remove();
}

void IcrDrill::ShowIntro() {
  Console& console = s_.console;
  console.Locate(kSheetTop + 1, kTextCol);
  console.Print("Instant character recognition: " + std::to_string(setup_.count) + " characters from " +
                setup_.chars.substr(0, 40) + " at " + WpmText(setup_.settings.speedWpm) + " wpm");
  console.Locate(kSheetTop + 3, kTextCol);
  console.Print("Press each character's key as soon as you know it: the time counts.");
  console.Locate(kSheetTop + 4, kTextCol);
  console.Print("First " + std::to_string(kCalibrationBeeps) +
                " beeps: press any key as soon as each one sounds. Esc ends.");
  console.Locate(kSheetTop + 6, kTextCol);
  console.Print("Press a key to begin.");
  ShowDrillWarnings(console, kSheetTop + 8, setup_.warnings);
  // Puts the cursor right behind the prompt, which is 21 characters long; a new wording needs a
  // new offset.
  console.Locate(kSheetTop + 6, kTextCol + 21);
}

void IcrDrill::Calibrate() {
  Console& console = s_.console;
  console.Color(kSheet);
  console.Cls();
  std::vector<double> reactions;
  for (int number = 1; number <= kCalibrationBeeps; ++number) {
    reactions.push_back(OneBeep(number));
  }
  std::sort(reactions.begin(), reactions.end());
  // The middle of five sorted times, so one late answer does not count: 0.21, 0.24, 0.25, 0.31 and
  // 0.90 give 0.25 s.
  reaction_s_ = reactions[reactions.size() / 2];
  calibrated_ = true;
}

// Loops until a beep is answered: a key before the beep starts the same number over with a newly
// drawn wait, so every call gives exactly one time.
double IcrDrill::OneBeep(int number) {
  Console& console = s_.console;
  for (;;) {
    console.Locate(kSheetTop + 1, kTextCol);
    console.Print("Press any key as soon as you hear the beep (" + std::to_string(number) + " of " +
                  std::to_string(kCalibrationBeeps) + ").      ");
    // The wait varies so that the beep cannot be answered by rhythm, which would make the reaction
    // time too short.
    const double wait = kBeforeBeepSeconds + DrawBelow(s_.random, kBeepSpreadMs) / 1000.0;
    if (console.WaitSecondsOrKey(wait)) {
      // Takes the early key out of the queue; left there, it would end the next wait at once.
      if (console.Inkey() == key::kEsc) {
        throw Quit{};
      }
      console.Locate(kSheetTop + 3, kTextCol);
      console.Print("Too soon: wait for the beep.");
      continue;
    }
    console.Locate(kSheetTop + 3, kTextCol);
    // Wipes the 28 characters of the "Too soon" message, if an earlier round left it.
    console.Print(std::string(30, ' '));
    s_.speaker.Tone(kBeepHz, kBeepSeconds * Speaker::kTicksPerSecond);
    const double start = s_.clock.Now();
    // Which key it was does not matter, unless it was Esc, which throws from here.
    const std::string pressed = WaitKeyOrQuit();
    return s_.clock.Now() - start;
  }
}

// Builds one weight per position of setup_.chars, so the index drawn points straight into that
// string. A character with no wrong tries and a median of 300 ms weighs 0.5, an untried one 1.2.
char IcrDrill::DrawChar() const {
  std::vector<double> weights;
  for (char sign : setup_.chars) {
    std::vector<IcrTry> tries;
    if (const auto p = past_.find(sign); p != past_.end()) {
      tries = p->second;
    }
    if (const auto n = session_.find(sign); n != session_.end()) {
      // The session's tries go last because IcrWeight looks at the end of the list: with 18 past
      // and 5 new ones it sees the latest 15 and all 5.
      tries.insert(tries.end(), n->second.begin(), n->second.end());
    }
    weights.push_back(IcrWeight(tries));
  }
  return setup_.chars[DrawIndex(weights, s_.random.Next())];
}

// Relies on RunIcrDrill's requirement that each character is in the code table, since the entry is
// used unchecked. The second argument goes to the keyer's echo; the sign there would give the
// answer away.
void IcrDrill::KeyChar(char sign) {
  const std::optional<int> entry = s_.tables.FindCode(std::string_view(&sign, 1));
  s_.keyer.SendCode(*entry, "", keying_);
}

// Reads the queue until it is empty, so old keys cannot answer the next character. Esc is not
// dropped but still ends the drill.
void IcrDrill::DropWaitingKeys() {
  for (std::string pressed = s_.console.Inkey(); !pressed.empty(); pressed = s_.console.Inkey()) {
    if (pressed == key::kEsc) {
      throw Quit{};
    }
  }
}

std::string IcrDrill::WaitKeyOrQuit() {
  std::string pressed = s_.console.WaitKey();
  if (pressed == key::kEsc) {
    throw Quit{};
  }
  return pressed;
}

// A key cuts the pause short and is then discarded together with whatever else is waiting.
void IcrDrill::Pause(double seconds) {
  if (s_.console.WaitSecondsOrKey(seconds)) {
    DropWaitingKeys();
  }
}

// Plays one character through to its recorded try. Nothing is recorded until a valid answer has
// come, so a Quit thrown while waiting leaves session_ and done_ untouched. The answer is
// upper-cased before it is compared, so letters in the set must be capitals.
void IcrDrill::PlayChar(int number) {
  const char sign = DrawChar();
  DropWaitingKeys();
  KeyChar(sign);
  // The keyer returns as the character gap begins, one dit after the last
  // element ended; a key already waiting then was pressed before the end.
  const double ended = s_.clock.Now() - keying_.ditTicks / Speaker::kTicksPerSecond;
  const bool early = s_.keys.KeyWaiting();
  std::string pressed;
  char answer = 0;
  while (answer == 0) {
    pressed = WaitKeyOrQuit();
    if (pressed.size() == 1) {
      const char upper = UpperCase(pressed)[0];
      const std::optional<int> entry = s_.tables.FindCode(std::string_view(&upper, 1));
      // Keys outside the table and the prosign substitutes, entries 41 to 44, are ignored; the
      // clock runs on until a plain character comes.
      if (entry && *entry <= kLastPlainEntry) {
        answer = upper;
      }
    }
  }
  const double raw = early ? 0 : s_.clock.Now() - ended;
  // An answer 0.62 s after the end with a reaction time of 0.25 s counts as 370 ms. Early answers
  // and those faster than the reaction time would come out negative and are held at 0.
  const int ms = std::max(0, Millis(raw - reaction_s_));
  const bool right = answer == sign;
  if (session_.find(sign) == session_.end()) {
    order_.push_back(sign);
  }
  // A wrong try's 0 is only a filler: the median and the percentile read right tries alone.
  session_[sign].push_back({right, right ? ms : 0});
  ++done_;
  char cell[32];
  if (right) {
    std::snprintf(cell, sizeof cell, "%c %5d", sign, ms);
    ShowCell(number, cell, true);
  } else {
    std::snprintf(cell, sizeof cell, "%c not %c", sign, answer);
    ShowCell(number, cell, false);
    s_.speaker.Tone(0, keying_.ditTicks * 3);
    s_.speaker.Tone(kLowToneHz, kLowToneSeconds * Speaker::kTicksPerSecond);
    s_.speaker.Tone(0, keying_.ditTicks * 3);
    KeyChar(sign);
  }
  if (number < setup_.count) {
    Pause(kPauseSeconds);
  }
}

void IcrDrill::ShowCell(int number, const std::string& text, bool right) {
  Console& console = s_.console;
  const int index = number - 1;
  const int rows = Screen::kRows - kFirstCellRow + 1;
  int row = kFirstCellRow + (index / kCellsPerRow) % rows;
  // The sheet is full and the next cell would land on the first again. With 25 screen rows there
  // are 20 rows of 7 cells, so character 141 clears them.
  if (index % (kCellsPerRow * rows) == 0 && index > 0) {
    console.Color(kSheet);
    for (int r = kFirstCellRow; r <= Screen::kRows; ++r) {
      console.Locate(r, 1);
      console.Print(std::string(Screen::kCols, ' '));
    }
  }
  console.Color(right ? kRight : kFault);
  // Character 9 has index 8, hence the second cell row (row 7) and column 13.
  console.Locate(row, kTextCol + (index % kCellsPerRow) * kCellWidth);
  console.Print(text);
  console.Color(kSheet);
}

std::string IcrDrill::HistoryLine() const {
  std::vector<std::pair<std::string, std::string>> fields = {
      {"wpm", WpmText(setup_.settings.speedWpm)},
      {"chars", std::to_string(done_) + "/" + std::to_string(setup_.count)},
      {"react", std::to_string(Millis(reaction_s_))}};
  for (const auto& [sign, tries] : session_) {
    // IcrHistoryTries takes every one-letter field name for a character, so any further field
    // added above needs a longer name.
    fields.emplace_back(std::string(1, sign), FormatTries(tries));
  }
  return FormatDrillLine(setup_.startedAt, kDrill, fields);
}

std::vector<std::string> IcrDrill::SummaryLines(const std::string& saved) const {
  std::vector<std::string> lines;
  int right = 0;
  for (const auto& [sign, tries] : session_) {
    right +=
        static_cast<int>(std::count_if(tries.begin(), tries.end(), [](const IcrTry& t) { return t.right; }));
  }
  lines.push_back("Instant character recognition: " + std::to_string(right) + " of " + std::to_string(done_) +
                  " right at " + WpmText(setup_.settings.speedWpm) + " wpm");
  lines.push_back(calibrated_ ? "Reaction time " + std::to_string(Millis(reaction_s_)) +
                                    " ms, taken off. Times in ms: median / 90th percentile."
                              : "");
  // Three columns of "E  18/20   412  530", in the order of the set.
  std::string row;
  std::string known;
  int in_row = 0;
  for (char sign : setup_.chars) {
    const auto found = session_.find(sign);
    if (found == session_.end()) {
      continue;
    }
    const std::vector<IcrTry>& tries = found->second;
    std::vector<IcrTry> all;
    if (const auto p = past_.find(sign); p != past_.end()) {
      all = p->second;
    }
    all.insert(all.end(), tries.begin(), tries.end());
    // Judged on past and present tries together, newest last as IsKnown expects; the counts and
    // times below are this session's only.
    if (IsKnown(all)) {
      known += std::string(known.empty() ? "" : " ") + sign;
    }
    const auto hits = std::count_if(tries.begin(), tries.end(), [](const IcrTry& t) { return t.right; });
    const std::optional<int> median = MedianMs(tries);
    const std::optional<int> p90 = Percentile90Ms(tries);
    char cell[48];
    // A cell is 19 characters and the later two bring 3 blanks each, so a row takes 63 of the 74
    // columns. The temporary strings behind c_str() live until the call has returned.
    std::snprintf(cell, sizeof cell, "%s%c %3d/%-3d %4s %4s", in_row == 0 ? "" : "   ", sign,
                  static_cast<int>(hits), static_cast<int>(tries.size()),
                  median ? std::to_string(*median).c_str() : "-", p90 ? std::to_string(*p90).c_str() : "-");
    row += cell;
    if (++in_row == 3) {
      lines.push_back(row);
      row.clear();
      in_row = 0;
    }
  }
  // One or two cells are left over when the characters tried are no multiple of three.
  if (!row.empty()) {
    lines.push_back(row);
  }
  lines.emplace_back();
  lines.push_back("known: " + (known.empty() ? std::string("none yet") : known));
  lines.emplace_back("(95 % right, median under 500 ms, over the last 20 tries at this speed)");
  for (const std::string& line : Wrapped(saved, kDrillSummaryWidth)) {
    lines.push_back(line);
  }
  lines.emplace_back();
  lines.emplace_back("Press a key");
  return lines;
}

}  // namespace

// Keeps the order of `lines`, which must therefore run from oldest to newest. Speeds are compared
// as text, so 20 wpm does not pick up tries made at 20.5.
IcrTries IcrHistoryTries(const std::vector<std::string>& lines, float wpm) {
  IcrTries tries;
  for (const std::string& line : lines) {
    const std::optional<DrillLine> parsed = ParseDrillLine(line);
    if (!parsed || parsed->drill != kDrill) {
      continue;
    }
    const auto speed = parsed->fields.find("wpm");
    if (speed == parsed->fields.end() || speed->second != WpmText(wpm)) {
      continue;
    }
    for (const auto& [name, value] : parsed->fields) {
      if (name.size() != 1) {
        continue;
      }
      // A damaged value loses only its own field; the other characters of the line are still read.
      if (const std::optional<std::vector<IcrTry>> read = ParseTries(value)) {
        std::vector<IcrTry>& kept = tries[name[0]];
        kept.insert(kept.end(), read->begin(), read->end());
      }
    }
  }
  return tries;
}

void RunIcrDrill(const DrillServices& s, const IcrSetup& setup, const DrillHistory& history) {
  IcrDrill(s, setup, history).Run();
}

}  // namespace tonelark
