// Text from files into the PC's character set. Files may hold UTF-8 (as
// written on Linux) or code page 437 bytes (as written on a PC); each line is
// taken as UTF-8 when it is valid UTF-8, else as CP437 bytes.
#pragma once

#include <string>
#include <string_view>

namespace tonelark {

// The CP437 text of a line of file bytes; characters that CP437 lacks become
// "?". A leading byte-order mark is dropped.
std::string FileTextToCp437(std::string_view bytes);

// Typed CP437 text as UTF-8, for a file line or a file name: ASCII (control
// characters included) unchanged, every other character as its Unicode form.
std::string TypedTextToFileText(std::string_view cp437);

}  // namespace tonelark
