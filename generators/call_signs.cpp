#include "generators/call_signs.h"

#include <cmath>
#include <string>
#include <string_view>

#include "engine/timing.h"
#include "generators/generator_kit.h"
#include "shell/working_file_name.h"

namespace tonelark {

namespace {

constexpr char kWorkingName[] = "untitled.cal";
constexpr NameQuestion kNameQuestion{
    .window = {.row = 11, .col = 19, .width = 41, .colours = kYellowOnRed, .border = kBorderDoubleSides},
    .prompt = "filename <untitled.cal>",
    .afterAnswer = kWhiteOnBlue};
constexpr char kTitle[] = "Tonelark Plus 'Swarmcall' call generator - press key to start";
constexpr char kStatusHead[] = "Swarmcall - press key to stop      MODES ON:";
constexpr char kFrequencyQuestion[] = "Enable Random Frequency<y/N>?";
constexpr char kSpeedQuestion[] = "Enable Random Speed<y/N>?";
constexpr char kCallGap[] = "  ";
// A screen line ends after the call during which its keyed count passed this.
constexpr int kLineCharacters = 71;
// The call wait runs (loopsPerSecond - 100) passes for each dit tick.
constexpr float kCallWaitShortfall = 100;
constexpr double kStartPauseSeconds = 1;
constexpr int kToneDraws = 1500;
constexpr int kSpeedDraws = 50;
float Limited(float value, float low, float high) {
  if (value < low) {
    value = low;
  }
  if (value > high) {
    value = high;
  }
  return value;
}

// A yes/no question in its own window, left on view for `pause_passes`:
// true only for y or Y.
bool AskYesNo(const GeneratorKit& p, int col, int width, const char* question, double pause_passes) {
  Console& console = p.console;
  WindowGuard box(p.windows, WindowSpec{.row = 11, .col = col, .width = width, .colours = kYellowOnRed});
  console.Locate(12, col + 1);
  console.Color(kYellowOnRed);
  console.Print(question);
  const std::string key = console.WaitKey();
  const bool yes = key == "y" || key == "Y";
  console.PrintLine(yes ? "Yes" : "No");
  p.busy.BusyWait(pause_passes);
  box.Remove();
  return yes;
}

// Keys the call text a character at a time at `keying`, counting each one
// on the screen line; true as soon as a key is found waiting after a
// character.
bool KeyCallText(const GeneratorKit& p, const std::string& call_text, const Keying& keying, int& line_count) {
  for (std::size_t i = 0; i < call_text.size(); ++i) {
    p.sender.Send(std::string_view(call_text).substr(i, 1), keying);
    ++line_count;
    if (!p.console.Inkey().empty()) {
      return true;
    }
  }
  return false;
}

}  // namespace

float DrawRandomToneHz(Random& random, const Settings& settings) {
  return Limited(static_cast<float>(DrawBelow(random, kToneDraws)), settings.randFreqLow,
                 settings.randFreqHigh);
}

float DrawRandomSpeedWpm(Random& random, const Settings& settings) {
  return Limited(static_cast<float>(DrawBelow(random, kSpeedDraws)), settings.randSpeedLow,
                 settings.randSpeedHigh);
}

void RunCallSigns(const GeneratorKit& p) {
  Console& console = p.console;
  std::string line_text;
  p.sender.SweepUp();
  const bool recording = p.sender.settings().writeRandom == 1;
  if (recording) {
    p.files.OpenOutput(kRecordingFile, kWorkingName);
  }
  double seed = console.Timer() / 3;
  if (seed > 32767) {
    seed -= 32767;
  }
  p.random.Randomize(std::floor(seed));
  console.Color(kWhiteOnBlue);
  console.Cls();

  const bool random_tone = AskYesNo(p, 23, 35, kFrequencyQuestion, 7);
  p.sender.SweepDown();
  p.sender.SweepUp();
  const bool random_speed = AskYesNo(p, 25, 31, kSpeedQuestion, 200);
  p.sender.SweepDown();
  console.Color(kWhiteOnBlue);
  p.sender.SweepUp();

  WindowGuard title(p.windows, TitleBarSpec(kYellowOnRed, kBorderDoubleSides));
  p.windows.WindowPrint(1, kTitle);
  std::string status = kStatusHead;
  if (random_tone) {
    status += " FRQ ";
  }
  if (random_speed) {
    status += " SPD ";
  }
  if (recording) {
    status += " WRT";
  }
  if (!random_tone && !random_speed && !recording) {
    status += " NONE";
  }
  int line_count = 0;

  console.Color(kWhiteOnBlue);
  console.WaitKey([&p] { p.random.Next(); });
  console.Color(kWhiteOnBlue);
  p.windows.WindowPrint(1, std::string(78, ' '));
  p.windows.WindowPrint(1, status);
  console.ViewPrint(4, 25);
  console.WaitSecondsOrKey(kStartPauseSeconds);

  for (;;) {
    const std::string call_text = DrawCallSign(p.random, p.tables).text + kCallGap;
    line_text += call_text;
    // This call's own pitch and speed; the settings stay as they are.
    Keying keying = p.sender.keying();
    if (random_tone) {
      keying.toneHz = DrawRandomToneHz(p.random, p.sender.settings());
    }
    if (random_speed) {
      const float speed_wpm = DrawRandomSpeedWpm(p.random, p.sender.settings());
      if (speed_wpm == 0) {
        // No dit length for a speed of 0.
        throw BasicError(kDivisionByZero);
      }
      keying.ditTicks = PlainDitTicks(speed_wpm);
    }
    if (KeyCallText(p, call_text, keying, line_count)) {
      break;
    }
    if (line_count > kLineCharacters) {
      console.PrintLine();
      if (recording) {
        p.files.PrintLine(kRecordingFile, line_text);
      }
      line_text.clear();
      line_count = 0;
    }
    p.PauseAfterGroup(kCallWaitShortfall, keying);
  }

  console.ViewPrintReset();
  if (recording) {
    // The line so far, with the whole of the call that was being keyed.
    p.files.PrintLine(kRecordingFile, line_text);
    line_text.clear();
    NameWorkingFile(p.desk(), p.files, kNameQuestion, kRecordingFile, kWorkingName);
  }
  console.Color(kWhiteOnBlue);
  title.Remove();
}

}  // namespace tonelark
