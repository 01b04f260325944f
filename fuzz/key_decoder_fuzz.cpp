// The terminal key decoder on any bytes: a key is one non-NUL byte or NUL
// and a scan code; bytes that come one at a time decode as they would all at
// once; Esc comes out only for an Esc byte that nothing but another Esc
// follows (or as the keyboard protocol's Esc key); and a whole escape
// sequence between two letters never lets a character of its own through,
// but for the keyboard protocol's key events (CSI ... u); a reply to a
// query comes out as a reply, no key.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "platform/terminal/key_decoder.h"

namespace tonelark {
namespace {

constexpr double kQuiet = 1.0;

void CheckKeys(const std::vector<DecodedInput>& inputs) {
  for (const DecodedInput& input : inputs) {
    const bool edge = input.type == DecodedInput::Type::kKeyEdge;
    if (input.type != DecodedInput::Type::kKey && !(edge && !input.key.empty())) {
      FUZZ_CHECK(input.key.empty());
      continue;
    }
    FUZZ_CHECK(!edge || input.down);  // a release types nothing
    const std::string& key = input.key;
    FUZZ_CHECK(key.size() == 1 || key.size() == 2);
    FUZZ_CHECK((key[0] == '\0') == (key.size() == 2));
    FUZZ_CHECK(key.size() == 1 || key[1] != '\0');
  }
}

// As a terminal that sends one byte at a time, each read at once.
std::vector<DecodedInput> ByteByByte(std::string_view bytes) {
  std::vector<DecodedInput> inputs;
  std::string pending;
  const auto take = [&](double quiet) {
    const KeyDecoding decoding = DecodeKeys(pending, quiet);
    FUZZ_CHECK(decoding.consumed <= pending.size());
    inputs.insert(inputs.end(), decoding.inputs.begin(), decoding.inputs.end());
    pending.erase(0, decoding.consumed);
  };
  for (char byte : bytes) {
    pending += byte;
    take(0);
  }
  take(kQuiet);
  FUZZ_CHECK(pending.empty());
  return inputs;
}

void CheckWhole(std::string_view bytes) {
  const KeyDecoding whole = DecodeKeys(bytes, kQuiet);
  FUZZ_CHECK(whole.consumed == bytes.size());
  CheckKeys(whole.inputs);
  FUZZ_CHECK(ByteByByte(bytes) == whole.inputs);

  std::size_t lone_escs = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\x1b' && (i + 1 == bytes.size() || bytes[i + 1] == '\x1b')) {
      ++lone_escs;
    }
  }
  std::size_t escs = 0;
  for (const DecodedInput& input : whole.inputs) {
    escs += input.type == DecodedInput::Type::kKey && input.key == "\x1b" ? 1 : 0;
  }
  FUZZ_CHECK(escs <= lone_escs);
}

// "x", Esc [ with parameter bytes and a final byte made from the input, "y".
void CheckWrappedSequence(std::string_view bytes) {
  if (bytes.empty()) {
    return;
  }
  std::string sequence = "\x1b[";
  for (std::size_t i = 0; i + 1 < bytes.size() && i < 16; ++i) {
    sequence += static_cast<char>(0x30 + (static_cast<unsigned char>(bytes[i]) & 0x0F));
  }
  char final = static_cast<char>(0x40 + static_cast<unsigned char>(bytes.back()) % 0x3F);
  if (final == '[' && sequence.size() == 2) {
    final = '~';  // "Esc [ [" is the Linux console's F1-F5 form, one byte longer
  }
  const KeyDecoding decoding = DecodeKeys("x" + sequence + final + "y", kQuiet);
  const std::vector<DecodedInput>& keys = decoding.inputs;
  FUZZ_CHECK(keys.size() == 2 || keys.size() == 3);
  FUZZ_CHECK(keys.front().key == "x");
  FUZZ_CHECK(keys.back().key == "y");
  const bool reply = keys.size() == 3 && (keys[1].type == DecodedInput::Type::kDeviceAttributes ||
                                          keys[1].type == DecodedInput::Type::kProtocolFlags);
  FUZZ_CHECK(keys.size() == 2 || keys[1].key.size() == 2 || final == 'u' || (reply && keys[1].key.empty()));
}

}  // namespace
}  // namespace tonelark

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tonelark;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  CheckWhole(bytes);
  CheckWrappedSequence(bytes);
  return 0;
}
