// Text between the PC's character set and files on Linux: what the learner
// types and sees is code page 437, files and file names are UTF-8.
#pragma once

#include <string>
#include <string_view>

#include "shell/text_codec.h"  // TypedTextToFileText, for the lines typed

namespace tonelark {

// A line of file bytes as the characters to send, one CP437 character for
// each character of the line (see FileTextToCp437). A character the PC has no
// glyph for becomes "\0", which the code table does not hold, so it is sent
// as a gap instead of being keyed as the "?" it would otherwise show as.
std::string FileLineToSend(std::string_view bytes);

}  // namespace tonelark
