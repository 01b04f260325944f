// Text between the PC's character set and files on Linux: what the learner
// types and sees is code page 437, files and file names are UTF-8. And the
// one way a line of a text file is keyed, by Send text file and by
// `tonelark send` and `render` alike.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "shell/text_codec.h"  // TypedTextToFileText, for the lines typed

namespace tonelark {

// A line of file bytes as the characters to send, one CP437 character for
// each character of the line (see FileTextToCp437). A character the PC has no
// glyph for becomes "\0", which the code table does not hold, so it is sent
// as a gap instead of being keyed as the "?" it would otherwise show as.
std::string FileLineToSend(std::string_view bytes);

// The blank keyed after every line, so the last word of a line and the first
// of the next never run together.
inline constexpr std::string_view kLineEndBlank = " ";

// Keys one character: `lineEnd` marks the blank that ends the line.
using KeyOne = std::function<void(std::string_view keyChar, bool lineEnd)>;

// Keys a line of file bytes (as ReadLine gives it): each character of
// FileLineToSend, then kLineEndBlank. `before_char`, when given, runs before
// each character; false stops the line there, nothing more keyed, and
// KeyFileLine returns false.
bool KeyFileLine(std::string_view bytes, const KeyOne& key, const std::function<bool()>& before_char = {});

}  // namespace tonelark
