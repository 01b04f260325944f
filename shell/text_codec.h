// Text from files into the PC's character set. Files may hold UTF-8 (as
// written on Linux) or code page 437 bytes (as written on a PC); each line is
// taken as UTF-8 when it is valid UTF-8, else as CP437 bytes.
#pragma once

#include <string>
#include <string_view>

namespace tonelark {

// The CP437 text of a line of file bytes, one character for each character
// of the line: one that CP437 lacks becomes `no_glyph` ("?", as the screen
// shows it). A byte-order mark is the line reader's (shell/text_lines.h):
// here it is a character like any other.
std::string FileTextToCp437(std::string_view bytes, char no_glyph = '?');

// Typed CP437 text as UTF-8, for a file line or a file name: ASCII (control
// characters included) unchanged, every other character as its Unicode form.
std::string TypedTextToFileText(std::string_view cp437);

}  // namespace tonelark
