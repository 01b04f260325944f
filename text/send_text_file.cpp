/*
 * Sends a text file through the sender, one line at a time. A name is asked for, up to twice with
 * a folder listing between, and the file is opened under a fixed number that the sending loop then
 * reads from until its end. Keys are polled before each character, so a pause or stop takes effect
 * between characters, and a stop travels back as false through the line keyer and the loop.
 */
#include "text/send_text_file.h"

#include "shell/desk.h"
#include "shell/files.h"
#include "shell/number_text.h"
#include "text/directory_listing.h"
#include "text/file_text.h"

namespace tonelark {

namespace {

constexpr int kTextFileNumber = 1;
constexpr char kFirstPrompt[] = "File to send( return to list)";
constexpr char kSecondPrompt[] = "File to send (return to exit)";
constexpr char kStartNotice[] = "Press key to begin";
constexpr char kStatusKeys[] = "  press any key to pause - <esc> to exit";
constexpr std::string_view kCutMark = "...";
constexpr std::size_t kTitleInsideCols = 78;
constexpr double kEndWaitSeconds = 3;

// The name typed at the prompt in a small window at (row, 17).
std::string AskFileName(const Desk& p, int window_row, const char* prompt) {
  p.sender.SweepUp();
  WindowGuard window(p.windows, WindowSpec{.row = window_row,
                                           .col = 17,
                                           .width = 46,
                                           .colours = kYellowOnRed,
                                           .border = kBorderDoubleTopBottom});
  p.console.Locate(window_row + 1, 18);
  std::string name = TrimmedName(p.console.LineInput(prompt));
  p.sender.SweepDown();
  window.Remove();
  return name;
}

// Sends the open file from where it stands. False when Esc stopped it.
bool SendLines(const Desk& p, FileTable& files) {
  Console& console = p.console;
  while (!files.Eof(kTextFileNumber)) {
    const bool whole = KeyFileLine(
        files.LineInput(kTextFileNumber), [&p](std::string_view keyChar, bool) { p.sender.Send(keyChar); },
        [&console] {
          // Inkey gives an empty string when no key waits, so sending runs on without a stop here.
          const std::string pressed = console.Inkey();
          if (pressed == key::kEsc) {
            return false;
          }
          if (!pressed.empty()) {
            console.WaitKey();  // whatever comes next, Esc too, only resumes
          }
          return true;
        });
    if (!whole) {
      return false;
    }
    console.PrintLine();
  }
  return true;
}

}  // namespace

std::string SendStatusText(const Settings& settings, std::string_view file_name) {
  const std::string head =
      "speed:" + NumberText(settings.speedWpm) + " freq:" + NumberText(settings.toneHz) + " file:";
  std::string status = head + std::string(file_name) + kStatusKeys;
  if (status.size() <= kTitleInsideCols) {
    return status;
  }
  // The characters that must stay whatever the name is. With a head of 23, fixed is 23 + 3 + 40 =
  // 66, so the last 12 characters of the name are kept. The name is longer than kept whenever this
  // point is reached, so the substr start cannot go below zero.
  const std::size_t fixed = head.size() + kCutMark.size() + std::string_view(kStatusKeys).size();
  if (fixed < kTitleInsideCols) {
    const std::size_t kept = kTitleInsideCols - fixed;
    return head + std::string(kCutMark) + std::string(file_name.substr(file_name.size() - kept)) +
           kStatusKeys;
  }
  // Reached when the head alone takes 35 columns or more, which leaves no room for the name; the
  // whole text is cut at its end instead.
  status.resize(kTitleInsideCols);
  return status;
}

void RunSendTextFile(const Desk& p, FileTable& files, Disk& disk) {
  Console& console = p.console;
  console.Cls();
  std::string name = AskFileName(p, 12, kFirstPrompt);
  if (name.empty()) {
    console.ViewPrint(5, 25);
    PrintDirectoryListing(console, disk);
    console.ViewPrintReset();
    // Asked at row 1 this time, above the listing that starts at row 5.
    name = AskFileName(p, 1, kSecondPrompt);
    if (name.empty()) {
      return;
    }
  }
  console.Cls();
  // Opened before the start notice, so an error from opening comes before the learner is asked for
  // a key.
  files.OpenInput(kTextFileNumber, name);

  {
    WindowGuard notice(
        p.windows,
        WindowSpec{
            .row = 11, .col = 30, .width = 20, .colours = kYellowOnRed, .border = kBorderDoubleTopBottom});
    p.windows.WindowPrint(1, kStartNotice);
    console.WaitKey();  // the start key starts and does nothing else
    notice.Remove();
  }
  p.sender.SweepDown();
  p.sender.SweepUp();
  WindowGuard title_bar(p.windows, TitleBarSpec(kYellowOnRed, kBorderDoubleSides));
  p.windows.WindowPrint(1, SendStatusText(p.sender.settings(), name));
  console.ViewPrint(4, 24);

  // The stopped path puts the view back to the full screen and clears it, and skips the closing
  // wait.
  if (!SendLines(p, files)) {
    console.ViewPrint(1, 25);
    console.Cls();
    title_bar.Remove();
    return;  // the menu closes the file
  }
  files.Close(kTextFileNumber);
  console.ViewPrintReset();
  console.WaitSecondsOrKey(kEndWaitSeconds);
  title_bar.Remove();
}

}  // namespace tonelark
