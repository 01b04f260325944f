#include "platform/terminal/key_decoder.h"

#include <curses.h>

#include "platform/screen.h"

namespace tonelark {

namespace {

constexpr std::uint32_t kCtrlC = 3;
constexpr std::uint32_t kDel = 127;

struct ExtendedKey {
  int key_code;
  int scan_code;
};

// Function-key codes to PC scan codes. The keypad's own codes (A1..C3) are
// what some terminals send for Home/PgUp/centre/End/PgDn with Num Lock off;
// Find/Select are the Home/End of VT220-style keyboards.
constexpr ExtendedKey kExtendedKeys[] = {
    {KEY_HOME, 71},   {KEY_A1, 71},     {KEY_FIND, 71},    {KEY_UP, 72},      {KEY_PPAGE, 73},
    {KEY_A3, 73},     {KEY_LEFT, 75},   {KEY_B2, 76},      {KEY_RIGHT, 77},   {KEY_END, 79},
    {KEY_C1, 79},     {KEY_SELECT, 79}, {KEY_DOWN, 80},    {KEY_NPAGE, 81},   {KEY_C3, 81},
    {KEY_IC, 82},     {KEY_DC, 83},     {KEY_BTAB, 15},    {KEY_F(11), 133},  {KEY_F(12), 134},
};

DecodedInput Key(std::string text) { return {DecodedInput::Type::kKey, std::move(text)}; }

DecodedInput Extended(int scan_code) {
  std::string text(1, '\0');
  text += static_cast<char>(scan_code);
  return Key(std::move(text));
}

DecodedInput DecodeKeyCode(std::uint32_t code) {
  switch (code) {
    case KEY_RESIZE:
      return {DecodedInput::Type::kResize, {}};
    case KEY_ENTER:
      return Key("\r");
    case KEY_BACKSPACE:
      return Key("\b");
    default:
      break;
  }
  if (code >= static_cast<std::uint32_t>(KEY_F(1)) && code <= static_cast<std::uint32_t>(KEY_F(10))) {
    return Extended(59 + static_cast<int>(code - KEY_F(1)));
  }
  for (const ExtendedKey& entry : kExtendedKeys) {
    if (static_cast<std::uint32_t>(entry.key_code) == code) {
      return Extended(entry.scan_code);
    }
  }
  return {};
}

DecodedInput DecodeCharacter(std::uint32_t ch) {
  if (ch == kCtrlC) {
    return {DecodedInput::Type::kInterrupt, {}};
  }
  if (ch == '\r' || ch == '\n') {
    return Key("\r");
  }
  if (ch == '\b' || ch == kDel) {
    return Key("\b");
  }
  // Ctrl-@ (NUL) has no place in a one-byte key text: a NUL starts an
  // extended key.
  if (ch == 0) {
    return {};
  }
  if (ch < 0x80) {
    // Tab, Esc, Ctrl-letters, Ctrl-\ ] ^ _ and printable ASCII are their own byte.
    return Key(std::string(1, static_cast<char>(ch)));
  }
  // Only CP437's upper half: a typed smiley must not turn into Ctrl-A.
  const int byte = UnicodeToCp437(static_cast<char32_t>(ch));
  if (byte < 0x80) {
    return {};
  }
  return Key(std::string(1, static_cast<char>(byte)));
}

}  // namespace

DecodedInput DecodeInput(InputKind kind, std::uint32_t value) {
  return kind == InputKind::kKeyCode ? DecodeKeyCode(value) : DecodeCharacter(value);
}

}  // namespace tonelark
