// The terminal key decoder on any pair of kind and value: a key is one
// non-NUL byte or NUL and a scan code, a printable character is itself, and
// a character above ASCII becomes the CP437 byte whose glyph it is.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/fuzz_check.h"
#include "platform/screen.h"
#include "platform/terminal/key_decoder.h"

namespace tonelark {
namespace {

void CheckOne(InputKind kind, std::uint32_t value) {
  const DecodedInput decoded = DecodeInput(kind, value);
  FUZZ_CHECK(decoded == DecodeInput(kind, value));
  if (decoded.type != DecodedInput::Type::kKey) {
    FUZZ_CHECK(decoded.key.empty());
    FUZZ_CHECK(kind == InputKind::kKeyCode || decoded.type != DecodedInput::Type::kResize);
    FUZZ_CHECK(kind == InputKind::kCharacter || decoded.type != DecodedInput::Type::kInterrupt);
    return;
  }
  const std::string& key = decoded.key;
  FUZZ_CHECK(key.size() == 1 || key.size() == 2);
  FUZZ_CHECK((key[0] == '\0') == (key.size() == 2));
  if (kind == InputKind::kKeyCode) {
    return;
  }
  FUZZ_CHECK(key.size() == 1);
  const auto byte = static_cast<unsigned char>(key[0]);
  if (value >= 0x20 && value < 0x7F) {
    FUZZ_CHECK(byte == value);
  } else if (value >= 0x80) {
    FUZZ_CHECK(byte >= 0x80);
    FUZZ_CHECK(Cp437ToUnicode(byte) == static_cast<char32_t>(value));
  }
}

}  // namespace
}  // namespace tonelark

// The input is a run of five-byte records: the kind (low bit), the value.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tonelark;
  for (std::size_t at = 0; at + 5 <= size; at += 5) {
    std::uint32_t value = 0;
    std::memcpy(&value, data + at + 1, sizeof value);
    const InputKind kind = (data[at] & 1) != 0 ? InputKind::kKeyCode : InputKind::kCharacter;
    CheckOne(kind, value);
    // Codes and characters near the interesting ranges turn up more often
    // this way than from four random bytes.
    CheckOne(kind, value & 0x1FF);
    CheckOne(kind, value & 0xFFFF);
  }
  return 0;
}
