// Title and text files on any bytes: FileTable::LineInput splits them at
// CR LF, CR and LF exactly as a plain reading would (a byte-order mark at the
// start of the file skipped, a line longer than kLongestLine in pieces of
// that many bytes), and FileTextToCp437 gives every line one PC character
// per file character.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "platform/screen.h"
#include "platform/sim/memory_disk.h"
#include "shell/files.h"
#include "shell/text_codec.h"

namespace tonelark {
namespace {

constexpr char kFileName[] = "TONELARK.SCR";

// A line as its reads give it: pieces of at most kLongestLine bytes.
void AddPieces(std::vector<std::string>& lines, std::string_view line) {
  do {
    lines.emplace_back(line.substr(0, kLongestLine));
    line.remove_prefix(std::min(line.size(), kLongestLine));
  } while (!line.empty());
}

// The lines of `bytes` by the rule, written the plain way.
std::vector<std::string> SplitLines(std::string_view bytes) {
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
    bytes.remove_prefix(3);
  }
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < bytes.size()) {
    const std::size_t end = bytes.find_first_of("\r\n", at);
    if (end == std::string_view::npos) {
      AddPieces(lines, bytes.substr(at));
      break;
    }
    AddPieces(lines, bytes.substr(at, end - at));
    at = end + 1;
    if (bytes[end] == '\r' && at < bytes.size() && bytes[at] == '\n') {
      ++at;
    }
  }
  return lines;
}

bool IsControl(unsigned char byte) { return byte < 0x20 || byte == 0x7F; }

void CheckDecoding(const std::string& line) {
  const std::string cp437 = FileTextToCp437(line);
  const std::string_view text = line;
  FUZZ_CHECK(cp437.size() <= text.size());
  if (cp437.size() == text.size()) {
    // Single bytes all: the line was taken as CP437 (or was plain ASCII).
    FUZZ_CHECK(cp437 == text);
    return;
  }
  // Taken as UTF-8: going back gives the line, wherever CP437 has the
  // character and the line holds no control character (those bytes are
  // glyphs on the PC screen).
  bool plain = cp437.find('?') == std::string::npos;
  for (unsigned char byte : text) {
    plain = plain && !IsControl(byte);
  }
  if (plain) {
    FUZZ_CHECK(Cp437ToUtf8(cp437) == text);
  }
}

}  // namespace
}  // namespace tonelark

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tonelark;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  MemoryDisk disk;
  disk.Put(kFileName, bytes);
  FileTable files(disk);
  files.OpenInput(1, kFileName);
  std::vector<std::string> lines;
  while (!files.Eof(1)) {
    lines.push_back(files.LineInput(1));
    FUZZ_CHECK(lines.size() <= size);
  }
  try {
    files.LineInput(1);
    FuzzFailure("a line read past the end", __FILE__, __LINE__);
  } catch (const BasicError& e) {
    FUZZ_CHECK(e.code() == kInputPastEnd);
  }
  files.Close(1);
  FUZZ_CHECK(lines == SplitLines(bytes));
  for (const std::string& line : lines) {
    CheckDecoding(line);
  }
  return 0;
}
