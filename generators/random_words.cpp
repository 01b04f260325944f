#include "generators/random_words.h"

#include <string>

#include "common/word_list.h"
#include "generators/generator_kit.h"
#include "shell/number_text.h"
#include "shell/working_file_name.h"

namespace tonelark {

namespace {

// Created under the one name and renamed under the other: the Disk matches
// names without regard to case, so both are the same file.
constexpr char kCreatedName[] = "UNTITLED.WRD";
constexpr char kWorkingName[] = "untitled.wrd";
constexpr NameQuestion kNameQuestion{.window = {.row = 10,
                                                .col = 19,
                                                .width = 41,
                                                .colours = {Colour::kWhite, Colour::kMagenta},
                                                .border = kBorderDouble},
                                     .prompt = "Filename <untitled.wrd>",
                                     .colours = kWhiteOnBlue,
                                     .afterAnswer = kWhiteOnBlue};
constexpr char kTitle[] = "Tonelark Plus Random Word Generator <press key to start> ";
constexpr char kStatusHead[] = "Random Word Generator <press key to exit>  speed:";
// A new screen line starts before a word once this many characters are taken.
constexpr int kLineCharacters = 70;
// The word wait runs (loopsPerSecond - 140) passes for each dit tick.
constexpr float kWordWaitShortfall = 140;
constexpr double kStartPauseSeconds = 1;

std::string StatusLine(const GeneratorKit& p) {
  return std::string(kStatusHead) + NumberText(p.sender.settings().speedWpm) +
         " freq:" + NumberText(p.sender.settings().toneHz) + " write: " + p.sender.settings().writeRandomText;
}

// Keys the word text a character at a time, looking for a key before each;
// true as soon as one is waiting (that character is then not keyed).
bool KeyWordText(const GeneratorKit& p, const std::string& word_text, int& line_count) {
  for (std::size_t i = 0; i < word_text.size(); ++i) {
    ++line_count;
    if (!p.console.Inkey().empty()) {
      return true;
    }
    p.sender.Send(std::string_view(word_text).substr(i, 1));
  }
  return false;
}

}  // namespace

int DrawWordNumber(Random& random) { return DrawBelow(random, WordCount()) + 1; }

void RunRandomWords(const GeneratorKit& p) {
  Console& console = p.console;
  console.Cls();
  console.Color(kWhiteOnBlue);
  p.sender.SweepUp();
  WindowGuard title(p.windows, TitleBarSpec(kYellowOnBlue, kBorderDoubleSides));
  p.windows.WindowPrint(1, kTitle);
  console.WaitKey();
  p.windows.WindowPrint(1, StatusLine(p));
  console.WaitSecondsOrKey(kStartPauseSeconds);
  const bool recording = p.sender.settings().writeRandom == 1;
  if (recording) {
    p.files.OpenOutput(kRecordingFile, kCreatedName);
  }
  p.random.Randomize(console.Timer() / 4);
  console.ViewPrint(4, 25);
  int line_count = 0;
  std::string line_text;

  for (;;) {
    const std::string word_text = std::string(Word(DrawWordNumber(p.random))) + " ";
    // The word joins the file line before the line test, so a file line ends
    // with the word that opens the next screen line.
    line_text += word_text;
    if (line_count >= kLineCharacters) {
      console.PrintLine();
      if (recording) {
        p.files.PrintLine(kRecordingFile, line_text);
      }
      line_text.clear();
      line_count = 0;
    }
    if (KeyWordText(p, word_text, line_count)) {
      break;
    }
    p.PauseAfterGroup(kWordWaitShortfall, p.sender.keying());
  }

  if (recording) {
    p.files.PrintLine(kRecordingFile, line_text);
    line_text.clear();
    NameWorkingFile(p.desk(), p.files, kNameQuestion, kRecordingFile, kWorkingName);
  }
  console.ViewPrintReset();
  title.Remove();
}

}  // namespace tonelark
