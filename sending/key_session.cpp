/*
 * Runs one practice session: shows the instructions, follows the keying until Esc, a lost key or
 * the last target, then shows the figures and returns the result. Key edges go to the keyer, which
 * yields timed key-down and key-up changes; Sound passes these to the speaker and the decoder, and
 * Take carries the decoded text to the drill sheet or the free text. KeyUntilEsc drives this path
 * in one loop and sleeps until something is due. The result grows along the way and is completed
 * in Run before it is saved and shown.
 */
#include "sending/key_session.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <utility>

#include "engine/code_table.h"
#include "engine/marking.h"
#include "platform/key_edge_source.h"
#include "sending/morse_decoder.h"
#include "shell/colours.h"
#include "shell/console.h"
#include "shell/window_kit.h"

namespace tonelark {

namespace {

constexpr char kTitleHead[] = "Tonelark 3.01 - sending practice - ";
constexpr char kSummaryTitle[] = "the fist in figures";
constexpr char kCloseText[] = "Press Enter or Esc";
constexpr char kMissingGlyph = '_';
// Longest wait with nothing due: a key edge ends it at once anyway.
constexpr double kIdleWakeSeconds = 1.0;
// After Esc, the character being keyed is read as it stands.
constexpr double kLongAfter = 1e6;
// The summary window is 78 wide: less two border columns and a blank on either side, 74 remain for
// text.
constexpr std::size_t kSummaryTextWidth = 74;

// The screen: the title bar, the intro (rows 5-8), the sheet (rows 10-22)
// and the timing of the last character (row 24).
constexpr int kIntroRow = 5;
constexpr int kSheetTop = 10;
constexpr int kSheetBottom = 22;
constexpr int kTimingRow = 24;
constexpr int kFirstCol = 2;
constexpr int kLastCol = 78;
constexpr int kTargetGap = 2;
constexpr std::size_t kSheetWidth = 77;  // columns kFirstCol to kLastCol
static_assert(kSheetWidth == kLastCol - kFirstCol + 1);

constexpr Colours kSheet = kWhiteOnBlue;
constexpr Colours kTarget = kYellowOnBlue;
constexpr Colours kRight{Colour::kLightGreen, Colour::kBlue};
constexpr Colours kFault{Colour::kLightRed, Colour::kBlue};
constexpr Colours kNotice = kYellowOnBlue;

// Centres the title in 76 columns; an odd blank goes to the right. With "free sending" the text
// has 47 characters, so 14 blanks go before it and 15 after. The padding also wipes a longer title
// printed there earlier. Text of 76 characters or more comes back unchanged.
std::string TitleText(const std::string& tail) {
  std::string text = std::string(kTitleHead) + tail;
  const std::size_t width = 76;
  if (text.size() < width) {
    const std::size_t left = (width - text.size()) / 2;
    text = std::string(left, ' ') + text + std::string(width - text.size() - left, ' ');
  }
  return text;
}

std::string Fixed(const char* format, double value) {
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// A drill target on the sheet and what was keyed for it so far.
struct SheetEntry {
  std::string target;
  std::string keyed;
  std::vector<Mark> marks;  // once it is done
  // Counted from 0 over the whole session, not a screen row: ShowSheet works out the row, so
  // earlier entries stay as they are when the sheet scrolls.
  int line = 0;
  int col = kFirstCol;
};

// Holds references to the services and the setup, so both must outlive it. An object serves one
// Run, since the decoder, the result and the entries are not reset.
class KeySession {
 public:
  KeySession(const SendingServices& services, const SendingSetup& setup)
      : s_(services), setup_(setup), decoder_(setup.wpm), keyer_(setup.keyer, DitSeconds(setup.wpm)) {}

  SendingResult Run(const std::function<std::string(const SendingResult&)>& save);

 private:
  bool drill() const { return !setup_.targets.empty(); }
  void ShowIntro();
  void ShowNoReleases();
  void WaitToClose();
  bool KeyUntilEsc();
  void Apply(const KeyEdge& edge);
  void Sound();
  void Take(const std::string& text);
  void TakeChar(char sign);
  void FinishTarget();
  void PlaceNextTarget();
  void ShowFreeText();
  void ShowSheet();
  void ShowTiming(const DecodedChar& decoded);
  std::vector<std::string> SummaryLines(const std::string& saved_note) const;
  void ShowSummary(const std::string& saved_note);

  const SendingServices& s_;
  const SendingSetup& setup_;
  MorseDecoder decoder_;
  PaddleKeyer keyer_;
  SendingResult result_;
  // Index in decoder_.chars() of the next character whose timing is to be shown. It moves on once
  // for each non-blank in the decoder's text, so that text has to pass through Take in order and
  // without gaps.
  std::size_t shown_chars_ = 0;
  std::string free_text_;
  std::vector<SheetEntry> entries_;
};

// `save` may be empty. It gets the completed result, and the note it returns appears in the
// summary, so it is called before the summary opens. If the terminal cannot report key releases,
// `save` is not called and the result holds little more than the number of targets planned.
SendingResult KeySession::Run(const std::function<std::string(const SendingResult&)>& save) {
  Console& console = s_.console;
  console.Color(kSheet);
  console.Cls();
  WindowGuard title(s_.windows, TitleBarSpec(kYellowOnRed, kBorderDoubleSides));
  s_.windows.WindowPrint(1, TitleText(drill() ? "drill" : "free sending"));
  result_.targets_planned = static_cast<int>(setup_.targets.size());
  if (setup_.terminal_edges && !s_.keys.ReportEdges(true)) {
    ShowNoReleases();
    WaitToClose();
    title.Remove();
    return result_;
  }
  ShowIntro();
  if (drill()) {
    PlaceNextTarget();
  }
  const bool ended_by_esc = KeyUntilEsc();
  s_.speaker.Hush();
  if (setup_.terminal_edges) {
    s_.keys.ReportEdges(false);
  }
  // Esc or a lost key can come in the middle of a character. Lifting the key and then reporting a
  // very long silence makes the decoder settle it, so it counts in the characters and the fist. A
  // drill does not take the text, which leaves an unfinished target unscored.
  if (ended_by_esc) {
    decoder_.KeyUp(s_.clock.Now());
    decoder_.Idle(s_.clock.Now() + kLongAfter);
    if (!drill()) {
      Take(decoder_.TakeText());
    }
  }
  result_.chars = decoder_.chars();
  result_.fist = FigureFist(result_.chars);
  const std::string note = save ? save(result_) : std::string();
  ShowSummary(note);
  console.Color(kSheet);
  console.Cls();
  title.Remove();
  return result_;
}

// Reads the first name in the key lists in use, so those must not be empty. Of several straight
// keys, the first and the last are named. Lines are cut to the sheet's width so that they do not
// run past its last column.
void KeySession::ShowIntro() {
  Console& console = s_.console;
  std::vector<std::string> lines;
  lines.push_back((drill() ? "Key each target as it stands: " + setup_.drill
                           : std::string("Free sending: key anything")) +
                  ", from " + setup_.input + ".");
  if (setup_.keyer == KeyerMode::kStraight) {
    lines.push_back("Straight key: " + setup_.keys.straight.front() +
                    (setup_.keys.straight.size() > 1 ? " or " + setup_.keys.straight.back() : std::string()) +
                    ". The decoder starts at" + Fixed(" %g", setup_.wpm) + " wpm, then follows you.");
  } else {
    lines.push_back(std::string(setup_.keyer == KeyerMode::kIambicA ? "Iambic A" : "Iambic B") +
                    " paddles at" + Fixed(" %g", setup_.wpm) + " wpm: dit " + setup_.keys.dit.front() +
                    ", dah " + setup_.keys.dah.front() + ".");
  }
  lines.emplace_back("Esc ends the session.");
  int row = kIntroRow;
  for (const std::string& line : lines) {
    console.Locate(row++, kFirstCol);
    console.Print(line.substr(0, kSheetWidth));
  }
}

// Takes the place of the intro, and the session ends after it. The nine lines fill rows 5 to 13,
// which leaves `row` at 14 and puts the closing text on row 15.
void KeySession::ShowNoReleases() {
  Console& console = s_.console;
  const char* lines[] = {
      kNoReleasesText,
      "",
      "What works:",
      "- a terminal that speaks the progressive keyboard protocol, such as kitty,",
      "  foot, WezTerm, ghostty or Alacritty, with Tonelark run in it directly,",
      "  not inside tmux or screen;",
      "- a key on a serial port: tonelark key --input serial:/dev/ttyUSB0",
      "- a keyboard or USB key adapter read from the kernel, where you may read",
      "  it: tonelark key --input evdev:/dev/input/by-id/...-event-kbd",
  };
  console.Color(kNotice);
  int row = kIntroRow;
  for (const char* line : lines) {
    console.Locate(row++, kFirstCol);
    console.Print(line);
  }
  console.Color(kSheet);
  console.Locate(row + 1, kFirstCol);
  console.Print(kCloseText);
}

void KeySession::WaitToClose() {
  for (;;) {
    const std::string pressed = s_.console.WaitKey();
    if (pressed == key::kEsc || pressed == key::kEnter) {
      return;
    }
  }
}

// True when Esc ended it, false when the drill ran out.
bool KeySession::KeyUntilEsc() {
  for (;;) {
    // The wake time is the earliest of the idle limit, the keyer's next change and the decoder's
    // next decision. Were either of the last two left out, an element or a letter could end up to
    // a second late.
    double wake = s_.clock.Now() + kIdleWakeSeconds;
    if (const std::optional<double> change = keyer_.NextChange()) {
      wake = std::min(wake, *change);
    }
    if (const std::optional<double> decision = decoder_.NextDecision()) {
      wake = std::min(wake, *decision);
    }
    s_.clock.SleepUntilKeyOr(wake);
    // Typed keys are read until none is left, and those other than Esc are dropped: keying arrives
    // separately, as edges. Esc returns at once, before waiting edges are applied.
    for (std::string pressed = s_.keys.Poll(); !pressed.empty(); pressed = s_.keys.Poll()) {
      if (pressed == key::kEsc) {
        return true;
      }
    }
    try {
      while (const std::optional<KeyEdge> edge = s_.keys.PollEdge()) {
        Apply(*edge);
      }
    } catch (const KeySourceLost& lost) {
      result_.lost = lost.what();
      return true;
    }
    // The order matters. Edges bear times already past, so they go in before the keyer advances to
    // the present. Sound then hands the resulting changes to the decoder before Idle tells it the
    // time; otherwise it could take a mark that has already begun for silence.
    keyer_.Advance(s_.clock.Now());
    Sound();
    decoder_.Idle(s_.clock.Now());
    Take(decoder_.TakeText());
    if (drill() && result_.targets_done == result_.targets_planned) {
      return false;
    }
  }
}

// A straight key is fed to the keyer as the dit paddle. With paddles the dit names are looked up
// first, so a key bound to both acts as dit. Edges of unbound keys are ignored.
void KeySession::Apply(const KeyEdge& edge) {
  const auto bound = [&edge](const std::vector<std::string>& names) {
    return std::find(names.begin(), names.end(), edge.key) != names.end();
  };
  std::optional<Paddle> paddle;
  if (setup_.keyer == KeyerMode::kStraight) {
    if (bound(setup_.keys.straight)) {
      paddle = Paddle::kDit;
    }
  } else if (bound(setup_.keys.dit)) {
    paddle = Paddle::kDit;
  } else if (bound(setup_.keys.dah)) {
    paddle = Paddle::kDah;
  }
  if (!paddle) {
    return;
  }
  edge.down ? keyer_.Press(*paddle, edge.at_s) : keyer_.Release(*paddle, edge.at_s);
  Sound();
}

// The keyer's changes to the sidetone and the decoder.
void KeySession::Sound() {
  for (const KeyChange& change : keyer_.TakeChanges()) {
    if (change.down) {
      s_.speaker.KeyDown(setup_.hz);
      decoder_.KeyDown(change.at_s);
      result_.keyed = true;
    } else {
      s_.speaker.KeyUp();
      decoder_.KeyUp(change.at_s);
    }
  }
}

void KeySession::Take(const std::string& text) {
  for (const char c : text) {
    if (c != ' ') {
      // Blanks stand for word gaps and have no entry in chars(), so they must not move the index
      // on. For "A B" it advances by two.
      ShowTiming(decoder_.chars()[shown_chars_++]);
    }
    if (drill()) {
      TakeChar(c);
    } else {
      free_text_ += c;
    }
  }
  // Free text is redrawn once for the whole batch, while a drill redraws as its characters are
  // taken.
  if (!text.empty() && !drill()) {
    ShowFreeText();
  }
}

void KeySession::TakeChar(char sign) {
  // One batch of text can run on past the last target. Without this check the surplus would be
  // added to an entry that is already marked.
  if (result_.targets_done == result_.targets_planned) {
    return;
  }
  SheetEntry& entry = entries_.back();
  if (sign == ' ') {
    // A word gap ends a target early: "PAR" and a gap finishes PARIS with two characters short.
    // After a target that was keyed in full, the gap arrives when the next one is still empty and
    // must not finish that too.
    if (!entry.keyed.empty()) {
      FinishTarget();
    }
    return;
  }
  entry.keyed += sign;
  if (entry.keyed.size() >= entry.target.size()) {
    FinishTarget();
  } else {
    ShowSheet();
  }
}

// Scores count under the character that was asked for, not the one keyed. targets_done goes up
// before PlaceNextTarget, which uses it as the index of the next target. `entry` must not be used
// after that call, since adding to entries_ can move the elements.
void KeySession::FinishTarget() {
  SheetEntry& entry = entries_.back();
  entry.marks = MarkAnswer(entry.target, entry.keyed);
  for (const Mark& mark : entry.marks) {
    CharScore& score = result_.per_char[mark.sent];
    ++score.sent;
    score.right += mark.kind == MarkKind::kRight ? 1 : 0;
  }
  ++result_.targets_done;
  if (result_.targets_done < result_.targets_planned) {
    PlaceNextTarget();
  } else {
    ShowSheet();
  }
}

// Needs a target still to come, as targets_done is used as an index without a check. After a
// five-letter target at column 2 the next starts at 2 + 5 + 2 = 9. One that would end beyond
// column 78 goes to the start of a new line instead.
void KeySession::PlaceNextTarget() {
  SheetEntry entry;
  entry.target = setup_.targets[static_cast<std::size_t>(result_.targets_done)];
  if (!entries_.empty()) {
    const SheetEntry& last = entries_.back();
    entry.line = last.line;
    entry.col = last.col + static_cast<int>(last.target.size()) + kTargetGap;
    if (entry.col + static_cast<int>(entry.target.size()) - 1 > kLastCol) {
      entry.line = last.line + 1;
      entry.col = kFirstCol;
    }
  }
  entries_.push_back(std::move(entry));
  ShowSheet();
}

// The sheet's lines of targets, two rows each and a blank, the latest at
// the bottom once it is full.
void KeySession::ShowSheet() {
  Console& console = s_.console;
  constexpr int kLinesShown = (kSheetBottom - kSheetTop + 1) / 3;
  const int first_line = std::max(0, entries_.back().line - kLinesShown + 1);
  console.Color(kSheet);
  for (int row = kSheetTop; row <= kSheetBottom; ++row) {
    console.Locate(row, kFirstCol);
    console.Print(std::string(kSheetWidth, ' '));
  }
  for (const SheetEntry& entry : entries_) {
    if (entry.line < first_line) {
      continue;
    }
    const int row = kSheetTop + 3 * (entry.line - first_line);
    console.Color(kTarget);
    console.Locate(row, entry.col);
    console.Print(entry.target);
    console.Locate(row + 1, entry.col);
    // No marks yet means the target is still being keyed, so the text is shown plain, without a
    // verdict.
    if (entry.marks.empty()) {
      console.Color(kSheet);
      console.Print(entry.keyed);
      continue;
    }
    for (const Mark& mark : entry.marks) {
      console.Color(mark.kind == MarkKind::kRight ? kRight : kFault);
      console.Print(std::string(1, mark.kind == MarkKind::kMissing ? kMissingGlyph : mark.typed));
    }
  }
  console.Color(kSheet);
}

// Free sending: the text as read, in lines across the sheet, the latest at
// the bottom once it is full.
void KeySession::ShowFreeText() {
  Console& console = s_.console;
  const std::size_t width = kSheetWidth;
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < free_text_.size(); at += width) {
    lines.push_back(free_text_.substr(at, width));
  }
  const std::size_t rows = kSheetBottom - kSheetTop + 1;
  const std::size_t first = lines.size() > rows ? lines.size() - rows : 0;
  console.Color(kSheet);
  for (std::size_t i = 0; i < rows; ++i) {
    const std::string line = first + i < lines.size() ? lines[first + i] : std::string();
    console.Locate(kSheetTop + static_cast<int>(i), kFirstCol);
    console.Print(line + std::string(width - line.size(), ' '));
  }
}

// Uses the dit stored with this character, not the mean of the session, so the speed can change
// from one character to the next: a dit of 0.06 s shows 20 wpm. The line is padded or cut to 77
// columns, which also removes the rest of a longer one.
void KeySession::ShowTiming(const DecodedChar& decoded) {
  std::string line = std::string(1, decoded.sign) + "  " + DotsAndDashes(decoded.pattern) + "  marks " +
                     CharTiming(decoded, decoded.dit_s) + " dits   your speed" +
                     Fixed(" %.0f", 1.2 / decoded.dit_s) + " wpm";
  const std::size_t width = kSheetWidth;
  line.resize(width, ' ');
  s_.console.Color(kSheet);
  s_.console.Locate(kTimingRow, kFirstCol);
  s_.console.Print(line);
}

// A dash stands for a figure without samples, so that it is not read as a measured 0.0. Otherwise
// the text looks like "dah/dit 3.1 (+-0.2)".
std::string FigureText(const char* name, const Figure& figure) {
  if (figure.count == 0) {
    return std::string(name) + " -";
  }
  return std::string(name) + Fixed(" %.1f", figure.mean) + Fixed(" (+-%.1f)", figure.spread);
}

// ShowSummary puts the first line at the top of the window and the last at the bottom, so the
// headline must stay first and the closing prompt last.
std::vector<std::string> KeySession::SummaryLines(const std::string& saved_note) const {
  std::vector<std::string> lines;
  const FistFigures& fist = result_.fist;
  int right = 0;
  int sent = 0;
  for (const auto& [sign, score] : result_.per_char) {
    right += score.right;
    sent += score.sent;
  }
  if (drill()) {
    lines.push_back("Sending practice: " + std::to_string(result_.targets_done) + " of " +
                    std::to_string(result_.targets_planned) + " targets, " + std::to_string(right) + " of " +
                    std::to_string(sent) + " characters right");
  } else {
    lines.push_back("Sending practice: " + std::to_string(result_.chars.size()) +
                    (result_.chars.size() == 1 ? " character read" : " characters read"));
  }
  lines.emplace_back();
  // FigureFist leaves the speed at 0 when there was no dit, and the other figures then mean
  // nothing.
  if (fist.wpm == 0) {
    lines.emplace_back("No dit was keyed, so there is no fist to measure.");
  } else {
    lines.push_back("Your speed" + Fixed(" %.1f", fist.wpm) + " wpm (dit" +
                    Fixed(" %.0f", fist.dit_s * 1000) + " ms). In your own dits:");
    lines.push_back("  " + FigureText("dah/dit", fist.ratio) + "   " +
                    FigureText("element gap", fist.element_gap));
    lines.push_back("  " + FigureText("letter gap", fist.letter_gap) + "   " +
                    FigureText("word gap", fist.word_gap));
    lines.push_back("Evenness: " + std::to_string(fist.evenness) + " of 100");
    if (!fist.furthest_off.empty()) {
      std::string text = "Furthest off 1:3:1 :";
      for (const CharOffness& off : fist.furthest_off) {
        text += std::string("  ") + off.sign + Fixed(" %.1f", off.off_dits);
      }
      lines.push_back(text + " dits");
    }
  }
  std::string unknown;
  for (const DecodedChar& c : result_.chars) {
    // Stops adding patterns once 44 characters are gathered, which leaves room for the label. The
    // length is tested before a pattern is added, so the last one may go past 44.
    if (c.sign == '*' && unknown.size() < kSummaryTextWidth - 30) {
      unknown += " " + DotsAndDashes(c.pattern);
    }
  }
  if (!unknown.empty()) {
    lines.push_back("Not a character (*):" + unknown);
  }
  if (!result_.lost.empty()) {
    lines.push_back(("The key went: " + result_.lost).substr(0, kSummaryTextWidth));
  }
  if (!saved_note.empty()) {
    lines.push_back(saved_note.substr(0, kSummaryTextWidth));
  }
  lines.emplace_back();
  lines.emplace_back(kCloseText);
  return lines;
}

void KeySession::ShowSummary(const std::string& saved_note) {
  // WindowPrint names no window, so the title has to change before the summary window opens and
  // takes over the printing.
  s_.windows.WindowPrint(1, TitleText(kSummaryTitle));
  const std::vector<std::string> lines = SummaryLines(saved_note);
  const int height = static_cast<int>(lines.size()) + 2;
  // The height includes the two border rows. On 25 rows, 12 lines make a height of 14 and a top of
  // 11 / 2 + 1 = 6. The minimum of 2 keeps the title bar in view.
  const int top = std::max(2, (Screen::kRows - height) / 2 + 1);
  // Drops keys typed during the session, which could otherwise close the summary before it is
  // read.
  while (!s_.console.Inkey().empty()) {
  }
  WindowGuard window(s_.windows, WindowSpec{.row = top,
                                            .col = 2,
                                            .height = height,
                                            .width = 78,
                                            .colours = kWhiteOnBlack,
                                            .border = kBorderDouble});
  s_.windows.WindowPrint(1, lines.front());
  for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
    s_.windows.WindowPrintAt(static_cast<int>(i) + 1, 2, lines[i]);
  }
  s_.windows.WindowPrint(static_cast<int>(lines.size()), lines.back());
  WaitToClose();
  window.Remove();
}

}  // namespace

// The session object lives until Run returns, so the references it keeps to the arguments stay
// valid throughout.
SendingResult RunSendingSession(const SendingServices& services, const SendingSetup& setup,
                                const std::function<std::string(const SendingResult&)>& save) {
  return KeySession(services, setup).Run(save);
}

}  // namespace tonelark
