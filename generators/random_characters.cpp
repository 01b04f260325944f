/*
 * Sends randomly drawn plain characters in groups until a key stops it, showing them on screen
 * and, when writeRandom is 1, keeping the same text in a file. A first wait for a key also stirs
 * the random numbers; after it a loop draws, prints and sends one character per pass. One counter
 * ends a group and another a line, while line_text holds what the file has not yet received. That
 * remainder must be written before the file is handed over for naming.
 */
#include "generators/random_characters.h"

#include <cmath>
#include <string>

#include "engine/code_table.h"
#include "generators/generator_kit.h"
#include "shell/number_text.h"
#include "shell/working_file_name.h"

namespace tonelark {

namespace {

constexpr char kWorkingName[] = "untitled.rc";
constexpr NameQuestion kNameQuestion{
    .window = {.row = 12, .col = 20, .width = 40, .colours = kYellowOnRed, .border = kBorderDoubleTopBottom},
    .prompt = "filename <untitled.rc>",
    .afterAnswer = kWhiteOnBlue,
    .removeBeforeSweep = true,
    .afterAnswerBeforeRename = true};
constexpr char kTitle[] = "Tonelark 3.01 - random code - press key to begin";
constexpr char kStatusHead[] = "Tonelark 3.01 - random code - press key to exit ";
constexpr int kGroupSize = 5;
constexpr int kGroupsPerLine = 12;
// The group wait runs (loopsPerSecond - 150) passes for each dit tick.
constexpr float kGroupWaitShortfall = 150;
constexpr double kStartPauseSeconds = 1;

std::string StatusLine(const GeneratorKit& p) {
  return std::string(kStatusHead) + " speed:" + NumberText(p.sender.settings().speedWpm) +
         " freq:" + NumberText(p.sender.settings().toneHz) + " write:" + p.sender.settings().writeRandomText;
}

}  // namespace

int DrawPlainEntry(Random& random) {
  int entry = 0;
  while (entry < 1) {
    // The limit is one past the last wanted entry because the draw stays below it: with 40 plain
    // entries it gives 0 to 40, and a 0 goes round again.
    entry = DrawBelow(random, kLastPlainEntry + 1);
  }
  return entry;
}

void RunRandomCharacters(const GeneratorKit& p) {
  Console& console = p.console;
  console.Cls();
  int group_count = 0;
  int line_groups = 0;
  std::string line_text;
  p.sender.SweepUp();
  WindowGuard title(p.windows, TitleBarSpec(kYellowOnRed, kBorderDoubleSides));
  const std::string status = StatusLine(p);
  p.windows.WindowPrint(1, kTitle);
  console.ViewPrint(4, 25);
  // The seed changes once in four seconds, so timer values 100 to 103.9 all give 25; the draws
  // made during the wait below set such runs apart.
  p.random.Randomize(std::floor(console.Timer() / 4));
  const bool recording = p.sender.settings().writeRandom == 1;
  if (recording) {
    p.files.OpenOutput(kRecordingFile, kWorkingName);
  }

  // How long the learner takes to start moves the generator along.
  console.WaitKey([&p] { p.random.Next(); });
  p.windows.WindowPrint(1, status);
  console.WaitSecondsOrKey(kStartPauseSeconds);

  for (;;) {
    if (!console.Inkey().empty()) {
      break;
    }
    // The blank is printed only when another character follows, so stopping after a full group
    // leaves none on screen, though line_text already has one.
    if (group_count == kGroupSize) {
      console.Print(" ");
      group_count = 0;
    }
    const int entry = DrawPlainEntry(p.random);
    const std::string_view sign = p.tables.codeChars(entry);
    console.Print(sign);
    line_text += sign;
    p.sender.SendCode(entry, "");  // printed above: no second echo
    ++group_count;
    if (group_count != kGroupSize) {
      continue;
    }
    p.PauseAfterGroup(kGroupWaitShortfall, p.sender.keying());
    line_text += ' ';
    ++line_groups;
    // A full file line is 12 groups of five with a blank after each, 72 characters.
    if (line_groups == kGroupsPerLine) {
      console.PrintLine();
      line_groups = 0;
      if (recording) {
        p.files.PrintLine(kRecordingFile, line_text);
      }
      line_text.clear();
    }
  }

  if (recording) {
    // The unfinished line, even when empty, so the file always ends where
    // the sending stopped.
    p.files.PrintLine(kRecordingFile, line_text);
    line_text.clear();
    NameWorkingFile(p.desk(), p.files, kNameQuestion, kRecordingFile, kWorkingName);
  }
  console.ViewPrintReset();
  console.Color(kWhiteOnBlue);
  console.Cls();
  title.Remove();
}

}  // namespace tonelark
