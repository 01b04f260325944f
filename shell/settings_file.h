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

// Writes the whole record to a new file beside DEFAULT.VAL and puts it in
// DEFAULT.VAL's place only once it is complete, so a full disk or a crash
// never leaves a damaged settings file. Raises the file errors.
void SaveSettings(FileTable& files, Disk& disk, const Settings& settings, int number = 1);

}  // namespace tonelark
