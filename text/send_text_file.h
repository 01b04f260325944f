// Main-menu item 5: sends a text file as Morse, line by line, with a listing
// of the current folder to choose from, pause on any key and stop on Esc.
#pragma once

#include <string>
#include <string_view>

namespace tonelark {

class Disk;
class FileTable;
struct Desk;
struct Settings;

// The status text of the title bar while sending, cut to fit inside the bar
// (78 columns): a long file name gives up its beginning, behind "...", so the
// speed, the pitch and the keys to pause and stop stay in view.
std::string SendStatusText(const Settings& settings, std::string_view file_name);

// Asks for a file (an empty answer shows the listing and asks again; empty
// again returns), waits for a start key, then sends each line. The name is
// opened as typed, and found without regard to case when no file has exactly
// that name. Any key pauses before the next character and the next key
// resumes; Esc stops. After the last line the mode waits 3 seconds or for a
// key, which stays for the menu. Blocks on the keyboard, the tone service and
// the disk. Raises the disk's BasicError (53 for a missing file or an empty
// folder); the mode's windows are removed on every way out.
void RunSendTextFile(const Desk& desk, FileTable& files, Disk& disk);

}  // namespace tonelark
