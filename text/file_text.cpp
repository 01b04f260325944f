#include "text/file_text.h"

#include "shell/text_codec.h"

namespace tonelark {

namespace {

// Not in the code table: keyed as a gap.
constexpr char kNoGlyph = '\0';

}  // namespace

std::string FileLineToSend(std::string_view bytes) { return FileTextToCp437(bytes, kNoGlyph); }

bool KeyFileLine(std::string_view bytes, const KeyOne& key, const std::function<bool()>& before_char) {
  const std::string line = FileLineToSend(bytes);
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (before_char && !before_char()) {
      return false;
    }
    key(std::string_view(line).substr(i, 1), false);
  }
  key(kLineEndBlank, true);
  return true;
}

}  // namespace tonelark
