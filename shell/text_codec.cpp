/*
 * Converts text between file bytes and CP437. Reading drops a byte-order mark, then attempts a
 * strict UTF-8 decode of the whole input; one malformed sequence makes all of it count as CP437
 * bytes. Writing maps glyph by glyph the other way.
 */
#include "shell/text_codec.h"

#include <optional>
#include <vector>

#include "platform/screen.h"

namespace tonelark {

namespace {

// The code points of valid UTF-8 with at least one multi-byte character.
std::optional<std::vector<char32_t>> DecodeUtf8(std::string_view bytes) {
  std::vector<char32_t> out;
  bool multibyte = false;
  for (std::size_t i = 0; i < bytes.size();) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    int length = 0;
    char32_t ch = 0;
    if (lead < 0x80) {
      out.push_back(lead);
      ++i;
      continue;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      // Leads C0 and C1 could only start overlong forms of ASCII, so the range begins at C2.
      length = 2;
      ch = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      ch = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      ch = lead & 0x07;
    } else {
      return std::nullopt;
    }
    if (i + length > bytes.size()) {
      return std::nullopt;
    }
    for (int k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(bytes[i + k]);
      if ((next & 0xC0) != 0x80) {
        return std::nullopt;
      }
      // Each continuation byte adds six bits: C3 A9 gives 3, then 3 * 64 + 0x29 = 0xE9.
      ch = (ch << 6) | (next & 0x3F);
    }
    const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    // The minimum is indexed by sequence length: E0 80 80 decodes to 0, below 0x800 for three
    // bytes, so it is refused.
    if (ch < smallest[length] || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) {
      return std::nullopt;
    }
    out.push_back(ch);
    multibyte = true;
    i += length;
  }
  // Plain ASCII reads the same either way, so the caller's raw-bytes path serves it.
  if (!multibyte) {
    return std::nullopt;
  }
  return out;
}

}  // namespace

std::string FileTextToCp437(std::string_view bytes) {
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
    bytes.remove_prefix(3);
  }
  const std::optional<std::vector<char32_t>> decoded = DecodeUtf8(bytes);
  if (!decoded) {
    return std::string(bytes);
  }
  std::string out;
  for (char32_t ch : *decoded) {
    const int glyph = ch < 0x80 ? static_cast<int>(ch) : UnicodeToCp437(ch);
    out += glyph < 0 ? '?' : static_cast<char>(glyph);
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
