#include "text/file_text.h"

#include "platform/screen.h"
#include "shell/text_codec.h"

namespace tonelark {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr char kNoGlyph = '\0';

bool IsContinuationByte(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

}  // namespace

std::string FileLineToSend(std::string_view bytes) {
  std::string out = FileTextToCp437(bytes);
  if (bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
    bytes.remove_prefix(kByteOrderMark.size());
  }
  if (out.size() == bytes.size()) {
    return out;  // taken byte for byte: nothing was decoded
  }
  // Decoded as UTF-8: the characters of `out` stand for the lead bytes of
  // the line in order, and a "?" for a multi-byte character marks one the PC
  // lacks.
  std::size_t i = 0;
  for (char byte : bytes) {
    if (IsContinuationByte(byte)) {
      continue;
    }
    if (static_cast<unsigned char>(byte) >= 0x80 && i < out.size() && out[i] == '?') {
      out[i] = kNoGlyph;
    }
    ++i;
  }
  return out;
}

}  // namespace tonelark
