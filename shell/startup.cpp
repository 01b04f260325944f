#include "shell/startup.h"

#include "shell/error_handler.h"
#include "shell/main_menu.h"
#include "shell/program.h"
#include "shell/settings_file.h"
#include "shell/text_codec.h"

namespace tonelark {

namespace {

constexpr int kTitleFile = 2;
constexpr char kTagline[] = "THE Premier Morse Code Trainer";
constexpr char kVersion[] = "V E R S I O N   3 . 0 1";
constexpr double kTitlePauseSeconds = 1;
constexpr Colours kPictureColours{Colour::kLightGreen, Colour::kBlack};
constexpr Colours kTaglineColours{Colour::kLightBlue, Colour::kBlack, true};
constexpr Colours kVersionColours{Colour::kLightMagenta, Colour::kBlack};
constexpr Colours kNoticeColours{Colour::kDarkGrey, Colour::kBlack};

// Prints the title picture from TONELARK.SCR in light green on black.
void PrintTitlePicture(Program& p) {
  p.files.OpenInput(kTitleFile, kTitleFileName);
  while (!p.files.Eof(kTitleFile)) {
    p.console.Color(kPictureColours);
    p.console.PrintLine(FileTextToCp437(p.files.LineInput(kTitleFile)));
  }
}

}  // namespace

void StartUp(Program& p) {
  Console& console = p.console;
  console.Color(kYellowOnBlack);
  console.Cls();

  p.settings = LoadSettings(p.files);

  try {
    PrintTitlePicture(p);
  } catch (const BasicError& e) {
    // Without a title picture the start-up still goes on, so that the
    // tables, the menu and the calibration exist.
    OnRunError(p.desk, e);
  }

  constexpr int kTaglineRow = 13;
  constexpr int kTaglineCol = 5;
  console.Locate(kTaglineRow, kTaglineCol);
  console.Color(kTaglineColours);
  console.PrintLine(kTagline);
  console.Locate(16, 53);
  console.Color(kVersionColours);
  console.PrintLine(kVersion);
  p.files.Close(kTitleFile);
  if (!p.soundNotice.empty()) {
    // Once, unobtrusively, at the foot of the title screen.
    console.Locate(25, 1);
    console.Color(kNoticeColours);
    console.Print(p.soundNotice.substr(0, Screen::kCols - 1));
    console.Focus(25, 1);  // the news the learner must not miss
  } else {
    console.Focus(kTaglineRow, kTaglineCol);
  }

  console.Color(kYellowOnRed);
  console.WaitSecondsOrKey(kTitlePauseSeconds);
  p.mainMenuItems = MainMenuItems();
  p.loopsPerSecond = p.busy.Calibrate();
  console.Cls();
  console.Cls();
}

}  // namespace tonelark
