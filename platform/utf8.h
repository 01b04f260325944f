// The pieces of UTF-8 decoding shared by the key decoder and the text codec,
// which read the same encoding under different rules for what goes wrong.
#pragma once

#include <cstddef>
#include <optional>

namespace tonelark {

// A lead byte of a multi-byte sequence: how many bytes the sequence takes
// and the code point bits the lead byte carries.
struct Utf8Lead {
  std::size_t length;
  char32_t bits;
};

// The lead of a 2- to 4-byte sequence, or nullopt when `byte` starts none
// (ASCII, a continuation byte, or a byte UTF-8 never uses).
constexpr std::optional<Utf8Lead> Utf8LeadOf(unsigned char byte) {
  if (byte >= 0xC2 && byte <= 0xDF) {
    return Utf8Lead{2, char32_t{byte} & 0x1Fu};
  }
  if (byte >= 0xE0 && byte <= 0xEF) {
    return Utf8Lead{3, char32_t{byte} & 0x0Fu};
  }
  if (byte >= 0xF0 && byte <= 0xF4) {
    return Utf8Lead{4, char32_t{byte} & 0x07u};
  }
  return std::nullopt;
}

constexpr bool IsUtf8Continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// `ch` with the six bits of the continuation byte `byte` added.
constexpr char32_t WithContinuation(char32_t ch, unsigned char byte) { return (ch << 6) | (byte & 0x3Fu); }

// Whether `ch`, read from a sequence of `length` bytes, is a code point
// UTF-8 may spell so: not overlong, no surrogate, not past U+10FFFF.
constexpr bool IsValidUtf8(char32_t ch, std::size_t length) {
  constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  return length < 5 && ch >= kSmallest[length] && ch <= 0x10FFFF && !(ch >= 0xD800 && ch <= 0xDFFF);
}

}  // namespace tonelark
