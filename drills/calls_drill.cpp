/*
 * Runs the call-sign speed test: a loop keys one call after another, gathers the typed answer,
 * marks it and moves the speed up or down for the next. Run owns the course of the session, from
 * the intro through the calls to the history line and the summary; PlayCall handles one call, and
 * both the keying and the waiting phase send their keys through Handle. Speed, score and list row
 * are members that carry over from call to call, while the answer and the repeat and done flags
 * live for one call. An Esc travels back as Outcome::kQuit, so the summary is still shown. The
 * scoring functions at the end work without the screen or the sound.
 */
#include "drills/calls_drill.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>

#include "common/call_sign_draw.h"
#include "common/random_draw.h"
#include "engine/keyer.h"
#include "engine/timing.h"
#include "engine/upper_case.h"
#include "shell/colours.h"
#include "shell/number_text.h"

namespace tonelark {

namespace {

constexpr char kName[] = "call-sign speed test";
constexpr char kDrill[] = "calls";
constexpr char kKeysText[] = "F2 again - Esc ends";
constexpr double kGapLeadSeconds = 0.01;
constexpr double kPauseAfterCallSeconds = 0.7;

// Rows 4 to 25 under the title bar: the heading of the list, then a line a
// call, moving up when the screen is full.
constexpr int kSheetTop = 4;
constexpr int kListTop = 6;
constexpr int kTextCol = 2;
constexpr int kTypedCol = 20;

constexpr Colours kSheet = kWhiteOnBlue;
constexpr Colours kSent = kYellowOnBlue;
constexpr Colours kRight{Colour::kLightGreen, Colour::kBlue};
constexpr Colours kFault{Colour::kLightRed, Colour::kBlue};

// %g drops trailing zeros, so 20 gives "20" and 20.5 gives "20.5". The text also goes into the
// history line, where it has to read back as a plain number.
std::string WpmText(float wpm) {
  char text[16];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(wpm));
  return text;
}

// The learner's answer to one call.
enum class CallKey { kTyped, kIgnored, kDone, kRepeat, kQuit };

// The answer as typed so far. Take is the one place that changes it, and it keeps the text to
// upper-case letters, digits and "/", at most kMaxCallLength long; ShowTyped relies on that limit.
class CallAnswer {
 public:
  CallKey Take(const std::string& pressed) {
    if (pressed == key::kEsc) {
      return CallKey::kQuit;
    }
    if (pressed == key::kF2) {
      return CallKey::kRepeat;
    }
    if (pressed == key::kEnter) {
      return CallKey::kDone;
    }
    if (pressed == key::kBackspace) {
      // Backspace on an empty answer has to stop here, as pop_back on an empty string is
      // undefined.
      if (text_.empty()) {
        return CallKey::kIgnored;
      }
      text_.pop_back();
      return CallKey::kTyped;
    }
    // Keys whose text is longer than one character, and anything typed once the answer is full,
    // change nothing.
    if (pressed.size() != 1 || text_.size() >= kMaxCallLength) {
      return CallKey::kIgnored;
    }
    // The answer is later compared with the call exactly, so a typed "k" has to become "K" here.
    const char c = UpperCase(pressed)[0];
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/')) {
      return CallKey::kIgnored;
    }
    text_ += c;
    return CallKey::kTyped;
  }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

class CallsDrill {
 public:
  // Services, setup and history are held by reference and must outlive the drill; RunCallsDrill
  // finishes the whole run within the one call.
  CallsDrill(const DrillServices& s, const CallsSetup& setup, const DrillHistory& history)
      : s_(s), setup_(setup), history_(history), wpm_(setup.settings.speedWpm) {}

  void Run();

 private:
  enum class Outcome { kGoOn, kQuit };

  void ShowIntro();
  void ShowStatus(int number);
  std::string DrawCall();
  Outcome PlayCall(int number);
  // Keys the call at the speed in force, passing keys typed meanwhile on.
  Outcome KeyCall(const std::string& call, const Keying& keying, CallAnswer& answer, bool& repeat,
                  bool& done);
  Outcome Handle(const std::string& pressed, CallAnswer& answer, bool& repeat, bool& done);
  void ShowTyped(const CallAnswer& answer);
  void NextRow();
  std::vector<std::string> SummaryLines(const std::string& saved) const;

  const DrillServices& s_;
  const CallsSetup& setup_;
  const DrillHistory& history_;
  // The speed of the call being played. It changes only after that call is marked, so keying,
  // points and the list line all use the same value.
  float wpm_;
  // One above the list, because NextRow moves down before the first call is written.
  int row_ = kListTop - 1;
  // Calls marked, right or wrong; a call broken off with Esc is not among them.
  int done_ = 0;
  int right_ = 0;
  int score_ = 0;
  // The highest speed at which a call was copied right; 0 until there is one.
  float top_wpm_ = 0;
};

void CallsDrill::Run() {
  Console& console = s_.console;
  console.Color(kSheet);
  console.Cls();
  SweepUp(s_.speaker);
  WindowGuard title(s_.windows, TitleBarSpec(kYellowOnRed, kBorderDoubleSides));
  s_.windows.WindowPrint(1, DrillTitle(kName, "press a key to begin"));
  ShowIntro();
  // The timer gives the seed, and the callback passed to WaitKey below draws and drops numbers, so
  // the calls also depend on how long the learner waits.
  s_.random.Randomize(std::floor(console.Timer() / 4));
  bool quit = console.WaitKey([this] { s_.random.Next(); }) == key::kEsc;
  if (!quit) {
    console.Color(kSheet);
    console.Cls();
    console.Locate(kSheetTop + 1, kTextCol);
    char heading[80];
    // Printed from column 2, these widths put "call" at column 8 and "typed" at column 23, the
    // same columns PlayCall and ShowTyped write to. Change them together.
    std::snprintf(heading, sizeof heading, "%3s   %-12s   %-12s %5s  %6s", "#", "call", "typed", "wpm",
                  "points");
    console.Print(heading);
    // Limits the scrolling to the list, so the heading stays in place when NextRow moves the lines
    // up.
    console.ViewPrint(kListTop, Screen::kRows);
  }
  for (int number = 1; !quit && number <= setup_.calls; ++number) {
    ShowStatus(number);
    quit = PlayCall(number) == Outcome::kQuit;
  }
  if (quit) {
    s_.speaker.Hush();
  } else {
    s_.speaker.Tone(0, 0);
  }
  std::string saved = "No call was answered: the history is left as it was.";
  if (done_ > 0) {
    // "calls" holds done/planned: Esc during the 13th of 50 calls gives 12/50. "top" is written
    // even when no call was right, as 0, because CallsFigures rejects a line that lacks it.
    saved = SaveDrillLine(
        history_, FormatDrillLine(setup_.startedAt, kDrill,
                                  {{"wpm", WpmText(setup_.settings.speedWpm)},
                                   {"calls", std::to_string(done_) + "/" + std::to_string(setup_.calls)},
                                   {"right", std::to_string(right_)},
                                   {"score", std::to_string(score_)},
                                   {"top", WpmText(top_wpm_)}}));
  }
  s_.windows.WindowPrint(1, DrillTitle(kName, "the test in figures"));
  ShowDrillSummary(s_, SummaryLines(saved));
  console.ViewPrintReset();
  console.Color(kSheet);
  console.Cls();
  title.Remove();
}

void CallsDrill::ShowIntro() {
  Console& console = s_.console;
  const std::string from = setup_.fromFile.empty() ? " made up from the prefixes" : " from the file";
  console.Locate(kSheetTop + 1, kTextCol);
  console.Print("Call-sign speed test: " + std::to_string(setup_.calls) +
                (setup_.calls == 1 ? " call" : " calls") + from + ", starting at " + WpmText(wpm_) + " wpm");
  console.Locate(kSheetTop + 3, kTextCol);
  console.Print("Type each call and Enter. Right: " + WpmText(setup_.stepWpm) +
                " wpm faster, wrong: " + WpmText(setup_.stepWpm) + " wpm slower.");
  console.Locate(kSheetTop + 4, kTextCol);
  console.Print("Points: the call's length in Morse units times its speed.");
  console.Locate(kSheetTop + 5, kTextCol);
  console.Print("F2 keys the call once more, for half its points. Esc ends the test.");
  console.Locate(kSheetTop + 7, kTextCol);
  console.Print("Press a key to begin.");
  ShowDrillWarnings(console, kSheetTop + 9, setup_.warnings);
  // The warnings moved the cursor; this puts it back just behind the 21 characters of the prompt.
  console.Locate(kSheetTop + 7, kTextCol + 21);
}

// Shown before each call and again after its marking, so the new speed and score appear at once.
void CallsDrill::ShowStatus(int number) {
  s_.windows.WindowPrint(
      1,
      DrillTitle(kName, "call " + std::to_string(number) + " of " + std::to_string(setup_.calls) + " -" +
                            NumberText(wpm_) + " wpm - score " + std::to_string(score_) + " - " + kKeysText));
}

std::string CallsDrill::DrawCall() {
  if (!setup_.fromFile.empty()) {
    // Drawn anew each time, so the same call can come up more than once in a test.
    return setup_.fromFile[DrawBelow(s_.random, static_cast<int>(setup_.fromFile.size()))];
  }
  return DrawCallSign(s_.random, s_.tables).text;
}

// Moves to the row for the next call. On the last screen row row_ stays put and the line feed
// scrolls the list instead: with 25 rows, calls 1 to 20 fill rows 6 to 25 and the 21st moves the
// list up.
void CallsDrill::NextRow() {
  if (row_ < Screen::kRows) {
    ++row_;
  } else {
    s_.console.Locate(Screen::kRows, 1);
    s_.console.PrintLine();
  }
}

// Plays one call: keys it, waits for the rest of the answer, marks it and sets the next speed.
// Quitting before the marking leaves the count, score and speed untouched.
CallsDrill::Outcome CallsDrill::PlayCall(int number) {
  Console& console = s_.console;
  const std::string call = DrawCall();
  Settings settings = setup_.settings;
  settings.speedWpm = wpm_;
  Keying keying = KeyingFor(settings, setup_.scale);
  // The + 1 includes highHz: with 500 to 900 the draw is below 401, so it adds 0 to 400.
  keying.toneHz = static_cast<float>(setup_.lowHz + DrawBelow(s_.random, setup_.highHz - setup_.lowHz + 1));
  NextRow();
  char head[16];
  std::snprintf(head, sizeof head, "%3d", number);
  console.Color(kSheet);
  console.Locate(row_, kTextCol);
  console.Print(head);
  CallAnswer answer;
  ShowTyped(answer);
  bool repeat = false;
  bool repeated = false;
  bool done = false;
  if (KeyCall(call, keying, answer, repeat, done) == Outcome::kQuit) {
    return Outcome::kQuit;
  }
  s_.screen.ShowCursor(true);
  // A pending F2 is served even when Enter came as well, since both can be typed while the call
  // sounds; the loop then ends on the done flag that is still set.
  while (!done || repeat) {
    if (repeat) {
      repeat = false;
      // A further F2 only has its flag cleared; without that the loop would never reach WaitKey
      // again.
      if (!repeated) {
        repeated = true;
        if (KeyCall(call, keying, answer, repeat, done) == Outcome::kQuit) {
          s_.screen.ShowCursor(false);
          return Outcome::kQuit;
        }
      }
      continue;
    }
    if (Handle(console.WaitKey(), answer, repeat, done) == Outcome::kQuit) {
      s_.screen.ShowCursor(false);
      return Outcome::kQuit;
    }
  }
  s_.screen.ShowCursor(false);
  s_.speaker.Tone(0, 0);

  ++done_;
  const bool right = answer.text() == call;
  // Uses wpm_ before the step below changes it, which is the speed the call was keyed at.
  const int points = right ? CallPoints(MorseUnits(s_.tables, call), wpm_, repeated) : 0;
  char line[80];
  std::snprintf(line, sizeof line, "%-12s", call.c_str());
  // The call itself is printed only now; until the answer is in, its column stays blank.
  console.Color(kSent);
  console.Locate(row_, kTextCol + 6);
  console.Print(line);
  std::snprintf(line, sizeof line, "%-12s %5s", answer.text().c_str(), WpmText(wpm_).c_str());
  console.Color(right ? kRight : kFault);
  console.Locate(row_, kTypedCol + 3);
  console.Print(line);
  console.Color(kSheet);
  std::snprintf(line, sizeof line, "  %6s%s", right ? ("+" + std::to_string(points)).c_str() : "miss",
                repeated ? " (F2)" : "");
  console.Print(line);
  if (right) {
    ++right_;
    score_ += points;
    top_wpm_ = std::max(top_wpm_, wpm_);
    // The step is cut off at the limit: from 98.5 wpm, a step of 1 leads to 99. The top speed
    // above has to be taken before this line.
    wpm_ = std::min(kCallsTopWpm, wpm_ + setup_.stepWpm);
  } else {
    wpm_ = std::max(kCallsFloorWpm, wpm_ - setup_.stepWpm);
  }
  ShowStatus(number);
  // Leaves the marked line in view for a moment, except after the last call. A key ends the pause
  // and is used up here, so it does not enter the next answer; Esc quits with this call already
  // counted.
  if (number < setup_.calls && console.WaitSecondsOrKey(kPauseAfterCallSeconds) &&
      console.Inkey() == key::kEsc) {
    return Outcome::kQuit;
  }
  return Outcome::kGoOn;
}

CallsDrill::Outcome CallsDrill::KeyCall(const std::string& call, const Keying& keying, CallAnswer& answer,
                                        bool& repeat, bool& done) {
  Console& console = s_.console;
  const double gap_seconds = CharacterGapTicks(keying) / Speaker::kTicksPerSecond;
  for (char sign : call) {
    // The dereference below rests on the rule of RunCallsDrill that calls hold only characters of
    // the code table.
    const std::optional<int> entry = s_.tables.FindCode(std::string_view(&sign, 1));
    s_.keyer.SendCode(*entry, "", keying);
    // Keys typed while the call sounds show at once; an Enter then is kept
    // for the call's end, where the answer is marked.
    const double until = s_.clock.Now() + gap_seconds - kGapLeadSeconds;
    // A key ends the wait early; the loop then empties the key queue and waits only for what is
    // left until the fixed end time, so typing does not stretch the gap between characters.
    do {
      for (std::string pressed = console.Inkey(); !pressed.empty(); pressed = console.Inkey()) {
        if (Handle(pressed, answer, repeat, done) == Outcome::kQuit) {
          return Outcome::kQuit;
        }
      }
    } while (console.WaitSecondsOrKey(until - s_.clock.Now()));
  }
  return Outcome::kGoOn;
}

// Only sets repeat and done, never clears them, so what is typed during the keying is still there
// for PlayCall to act on.
CallsDrill::Outcome CallsDrill::Handle(const std::string& pressed, CallAnswer& answer, bool& repeat,
                                       bool& done) {
  switch (answer.Take(pressed)) {
    case CallKey::kQuit:
      return Outcome::kQuit;
    case CallKey::kRepeat:
      repeat = true;
      break;
    case CallKey::kDone:
      done = true;
      break;
    case CallKey::kTyped:
      ShowTyped(answer);
      break;
    case CallKey::kIgnored:
      break;
  }
  return Outcome::kGoOn;
}

void CallsDrill::ShowTyped(const CallAnswer& answer) {
  Console& console = s_.console;
  console.Color(kSheet);
  console.Locate(row_, kTypedCol + 3);
  // Padding to the full field wipes a character that Backspace took away. The subtraction is
  // unsigned and needs the length limit kept by CallAnswer.
  console.Print(answer.text() + std::string(kMaxCallLength - answer.text().size(), ' '));
  // The cursor stands behind the last character, at column 28 after five, but stays on the twelfth
  // cell, column 34, when the field is full.
  console.Locate(row_, kTypedCol + 3 + static_cast<int>(std::min(answer.text().size(), kMaxCallLength - 1)));
}

std::vector<std::string> CallsDrill::SummaryLines(const std::string& saved) const {
  std::vector<std::string> lines;
  lines.push_back("Call-sign speed test: " + std::to_string(right_) + " of " + std::to_string(done_) +
                  " calls right");
  lines.emplace_back();
  lines.push_back("Score: " + std::to_string(score_));
  lines.push_back("Top speed: " + (right_ > 0 ? WpmText(top_wpm_) + " wpm" : std::string("-")) +
                  " (started at " + WpmText(setup_.settings.speedWpm) + " wpm, ended at " + WpmText(wpm_) +
                  " wpm)");
  const int best = PersonalBestCalls(history_.lines);
  if (best == 0) {
    lines.emplace_back("The first score of the history.");
  } else if (score_ > best) {
    lines.push_back("A new personal best (the last was " + std::to_string(best) + ").");
  } else {
    lines.push_back("Personal best: " + std::to_string(best));
  }
  for (const std::string& line : Wrapped(saved, kDrillSummaryWidth)) {
    lines.push_back(line);
  }
  lines.emplace_back();
  lines.emplace_back("Press a key");
  return lines;
}

}  // namespace

// K1A gives 9 + 17 + 5 for its characters and 2 * 3 for the gaps between them, 37 in all.
int MorseUnits(const CodeTables& tables, std::string_view call) {
  int units = 0;
  int signs = 0;
  for (char sign : call) {
    const std::optional<int> entry = tables.FindCode(std::string_view(&sign, 1));
    if (!entry || *entry == kEmptyEntry) {
      continue;
    }
    const std::string_view pattern = tables.codePatterns(*entry);
    for (char element : pattern) {
      // Each pattern digit is the element's length in units.
      units += element - '0';
    }
    units += static_cast<int>(pattern.size()) - 1;
    ++signs;
  }
  // The gaps number one fewer than the characters counted; without any, the formula would give -3.
  return signs == 0 ? 0 : units + 3 * (signs - 1);
}

// 37 units at 20 wpm give 740 points, or 370 after a repeat. Halves round up: 37 at 21 wpm,
// repeated, is 388.5 and gives 389.
int CallPoints(int units, float wpm, bool repeated) {
  const double points = static_cast<double>(units) * wpm * (repeated ? 0.5 : 1.0);
  return static_cast<int>(std::lround(points));
}

// Lines that do not parse, belong to another drill or have no readable score are passed over, so
// one bad line does not hide the best of the others.
int PersonalBestCalls(const std::vector<std::string>& lines) {
  int best = 0;
  for (const std::string& line : lines) {
    const std::optional<DrillLine> parsed = ParseDrillLine(line);
    if (!parsed || parsed->drill != kDrill) {
      continue;
    }
    const auto score = parsed->fields.find("score");
    int value = 0;
    if (score != parsed->fields.end() &&
        std::from_chars(score->second.data(), score->second.data() + score->second.size(), value).ec ==
            std::errc()) {
      best = std::max(best, value);
    }
  }
  return best;
}

void RunCallsDrill(const DrillServices& s, const CallsSetup& setup, const DrillHistory& history) {
  CallsDrill(s, setup, history).Run();
}

}  // namespace tonelark
