// Turns what the terminal library reports for one input (a character or a
// function-key code) into the PC key text that Keys::Poll() hands out, or
// into the two events that are not keys: the interrupt and a resize.
#pragma once

#include <cstdint>
#include <string>

namespace tonelark {

// What wget_wch reported: OK with a character, or KEY_CODE_YES with a KEY_* code.
enum class InputKind { kCharacter, kKeyCode };

struct DecodedInput {
  enum class Type {
    kNothing,    // no PC key stands for it (an unmapped code, a character CP437 lacks)
    kKey,        // `key` holds the PC key text
    kInterrupt,  // Ctrl-C: the program is asked to stop, like Ctrl-Break
    kResize,     // the terminal changed size
  };
  Type type = Type::kNothing;
  std::string key;
  bool operator==(const DecodedInput&) const = default;
};

// Pure. `value` is a Unicode code point for kCharacter and a KEY_* code
// for kKeyCode.
DecodedInput DecodeInput(InputKind kind, std::uint32_t value);

}  // namespace tonelark
