// DEFAULT.VAL, the settings file in the current folder: one line of the ten
// settings in record order, comma-separated, the text item in quotes, CR LF.
// Reading also takes items on separate lines and the text item unquoted.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/settings.h"
#include "shell/files.h"

namespace tonelark {

inline constexpr char kSettingsFileName[] = "DEFAULT.VAL";

// A numeric item that is no number (loading it as 0 would divide by zero
// later), or a value of items 1-8 that cannot be keyed (a pitch, a speed, a
// gap scale, an end of a random range): start-up stops with a message
// naming the file and the item.
class SettingsFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// How an item read from the file is shown in a message: in double quotes,
// control bytes as ^X, other bytes outside ASCII as \xHH, and cut with "..."
// after kShownItemChars of them, so that no byte of the file can act on the
// terminal or bury the message.
inline constexpr std::size_t kShownItemChars = 40;
std::string ShownItem(std::string_view item);

// Reads the ten items into a record, values as they stand (a byte-order
// mark and blanks or tabs around the items skipped). Raises the file
// errors ("File not found", "Input past end of file" for fewer than ten
// items) and SettingsFileError. Uses file number `number` and closes it.
Settings LoadSettings(FileTable& files, int number = 1);

// The line that Save writes, without its CR LF: numbers in their shortest
// form (20, .5), the text in quotes.
std::string SettingsLine(const Settings& settings);

// Puts the whole record in DEFAULT.VAL's place in one step (Disk::Save), so
// a full disk, a crash or a second trainer saving at the same time never
// leaves a damaged settings file. Raises the file errors naming DEFAULT.VAL
// (70 for a write-protected one).
void SaveSettings(Disk& disk, const Settings& settings);

}  // namespace tonelark
