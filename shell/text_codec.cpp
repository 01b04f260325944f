/*
 * Converts text between file bytes and code page 437, the screen's character set. Reading decides
 * for the whole text at once: valid UTF-8 is mapped glyph by glyph, and anything else is returned
 * byte for byte. Writing gives UTF-8.
 */
#include "shell/text_codec.h"

#include <optional>
#include <vector>

#include "platform/screen.h"
#include "platform/utf8.h"

namespace tonelark {

namespace {

// The code points of valid UTF-8 with at least one multi-byte character.
std::optional<std::vector<char32_t>> DecodeUtf8(std::string_view bytes) {
  std::vector<char32_t> out;
  bool multibyte = false;
  for (std::size_t i = 0; i < bytes.size();) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (byte < 0x80) {
      out.push_back(byte);
      ++i;
      continue;
    }
    const std::optional<Utf8Lead> lead = Utf8LeadOf(byte);
    // A sequence cut off by the end of the text is refused before its missing bytes are read.
    if (!lead || i + lead->length > bytes.size()) {
      return std::nullopt;
    }
    const std::size_t length = lead->length;
    char32_t ch = lead->bits;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(bytes[i + k]);
      if (!IsUtf8Continuation(next)) {
        return std::nullopt;
      }
      ch = WithContinuation(ch, next);
    }
    if (!IsValidUtf8(ch, length)) {
      return std::nullopt;
    }
    out.push_back(ch);
    multibyte = true;
    i += length;
  }
  // Plain ASCII needs no conversion; the caller then returns the bytes as they are.
  if (!multibyte) {
    return std::nullopt;
  }
  return out;
}

}  // namespace

std::string FileTextToCp437(std::string_view bytes, char no_glyph) {
  const std::optional<std::vector<char32_t>> decoded = DecodeUtf8(bytes);
  if (!decoded) {
    return std::string(bytes);
  }
  std::string out;
  for (char32_t ch : *decoded) {
    // ASCII skips the lookup, so control codes pass unchanged; a negative glyph means none exists
    // and no_glyph stands in.
    const int glyph = ch < 0x80 ? static_cast<int>(ch) : UnicodeToCp437(ch);
    out += glyph < 0 ? no_glyph : static_cast<char>(glyph);
  }
  return out;
}

std::string TypedTextToFileText(std::string_view cp437) {
  std::string out;
  for (char ch : cp437) {
    const auto glyph = static_cast<unsigned char>(ch);
    if (glyph < 0x80) {
      out += ch;
    } else {
      AppendUtf8(out, Cp437ToUnicode(glyph));
    }
  }
  return out;
}

}  // namespace tonelark
