// The one way text is read line by line, for every text input: the files
// the trainer opens, and the file or standard input that `tonelark send`
// and `render` key. A UTF-8 byte-order mark at the start of the input is
// dropped (nowhere else); a line ends at CR LF, CR, LF or the end of the
// input; a line longer than kLongestLine comes as several, so no input (a
// binary, a stream with no line end at all) can fill the memory.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "platform/pc.h"

namespace tonelark {

inline constexpr std::size_t kLongestLine = std::size_t{64} * 1024;

// The input from its first byte after a byte-order mark, if it has one.
std::unique_ptr<InFile> WithoutByteOrderMark(std::unique_ptr<InFile> in);

// Is `byte` (as InFile::Peek gives it) a CR or an LF?
inline bool IsLineEnd(int byte) { return byte == '\r' || byte == '\n'; }

// Takes a line end (CR LF, CR or LF) if one is next.
void SkipLineEnd(InFile& in);

// The next line into `line`, without its line end, or its next kLongestLine
// bytes. False, `line` empty, when nothing is left.
bool ReadLine(InFile& in, std::string& line);

}  // namespace tonelark
