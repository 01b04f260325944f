#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/screen.h"
#include "platform/terminal/key_decoder.h"

// Only for the KEY_* codes; no curses function macros in a test.
#define NCURSES_NOMACROS
#include <curses.h>

namespace tonelark {
namespace {

using Type = DecodedInput::Type;

struct DecodeCase {
  const char* name;
  InputKind kind;
  std::uint32_t value;
  DecodedInput expected;
};

// The case's name, so that test listings do not show its bytes.
void PrintTo(const DecodeCase& c, std::ostream* out) { *out << c.name; }

DecodedInput Key(std::string text) { return {Type::kKey, std::move(text)}; }
DecodedInput Extended(int scan_code) { return Key(std::string(1, '\0') + static_cast<char>(scan_code)); }

constexpr InputKind kChar = InputKind::kCharacter;
constexpr InputKind kCode = InputKind::kKeyCode;

const DecodeCase kCases[] = {
    {"Return", kChar, '\r', Key("\r")},
    {"LineFeed", kChar, '\n', Key("\r")},
    {"KeypadEnter", kCode, KEY_ENTER, Key("\r")},
    {"CtrlH", kChar, 8, Key("\b")},
    {"Delete127", kChar, 127, Key("\b")},
    {"KeyBackspace", kCode, KEY_BACKSPACE, Key("\b")},
    {"Tab", kChar, '\t', Key("\t")},
    {"Esc", kChar, 27, Key("\x1b")},
    {"CtrlA", kChar, 1, Key("\x01")},
    {"CtrlZ", kChar, 26, Key("\x1a")},
    {"CtrlBackslash", kChar, 28, Key("\x1c")},
    {"CtrlC", kChar, 3, {Type::kInterrupt, {}}},
    {"Nul", kChar, 0, {}},
    {"Space", kChar, ' ', Key(" ")},
    {"LowerA", kChar, 'a', Key("a")},
    {"UpperZ", kChar, 'Z', Key("Z")},
    {"Tilde", kChar, '~', Key("~")},
    {"EAcute", kChar, 0x00E9, Key("\x82")},
    {"Florin", kChar, 0x0192, Key("\x9f")},
    {"LightShade", kChar, 0x2591, Key("\xb0")},
    {"NoBreakSpace", kChar, 0x00A0, Key("\xff")},
    {"SmileyIsNotCtrlA", kChar, 0x263A, {}},
    {"HouseIsNotDelete", kChar, 0x2302, {}},
    {"Euro", kChar, 0x20AC, {}},
    {"Cjk", kChar, 0x4E2D, {}},
    // A character whose number is also a key code is still a character.
    {"CharNumberedLikeKeyUp", kChar, KEY_UP, {}},
    {"Home", kCode, KEY_HOME, Extended(71)},
    {"Up", kCode, KEY_UP, Extended(72)},
    {"PgUp", kCode, KEY_PPAGE, Extended(73)},
    {"Left", kCode, KEY_LEFT, Extended(75)},
    {"Right", kCode, KEY_RIGHT, Extended(77)},
    {"End", kCode, KEY_END, Extended(79)},
    {"Down", kCode, KEY_DOWN, Extended(80)},
    {"PgDn", kCode, KEY_NPAGE, Extended(81)},
    {"Ins", kCode, KEY_IC, Extended(82)},
    {"Del", kCode, KEY_DC, Extended(83)},
    {"KeypadHome", kCode, KEY_A1, Extended(71)},
    {"KeypadPgDn", kCode, KEY_C3, Extended(81)},
    {"ShiftTab", kCode, KEY_BTAB, Extended(15)},
    {"F1", kCode, static_cast<std::uint32_t>(KEY_F(1)), Extended(59)},
    {"F5", kCode, static_cast<std::uint32_t>(KEY_F(5)), Extended(63)},
    {"F10", kCode, static_cast<std::uint32_t>(KEY_F(10)), Extended(68)},
    {"F11", kCode, static_cast<std::uint32_t>(KEY_F(11)), Extended(133)},
    {"F12", kCode, static_cast<std::uint32_t>(KEY_F(12)), Extended(134)},
    {"ShiftF1Unmapped", kCode, static_cast<std::uint32_t>(KEY_F(13)), {}},
    {"F0Unmapped", kCode, static_cast<std::uint32_t>(KEY_F0), {}},
    {"Mouse", kCode, KEY_MOUSE, {}},
    {"Resize", kCode, KEY_RESIZE, {Type::kResize, {}}},
};

class TerminalKeyDecoderTable : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(TerminalKeyDecoderTable, DecodesToPcKey) {
  const DecodeCase& c = GetParam();
  const DecodedInput got = DecodeInput(c.kind, c.value);
  EXPECT_EQ(got.type, c.expected.type);
  EXPECT_EQ(got.key, c.expected.key);
}

INSTANTIATE_TEST_SUITE_P(Terminal, TerminalKeyDecoderTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<DecodeCase>& param_info) {
                           return std::string(param_info.param.name);
                         });

// Every CP437 glyph of the upper half typed as its Unicode character comes
// back as its own byte.
TEST(TerminalKeyDecoderTest, UpperHalfRoundTrips) {
  for (int byte = 0x80; byte < 0x100; ++byte) {
    const DecodedInput got = DecodeInput(kChar, Cp437ToUnicode(static_cast<std::uint8_t>(byte)));
    ASSERT_EQ(got.type, Type::kKey) << byte;
    EXPECT_EQ(got.key, std::string(1, static_cast<char>(byte))) << byte;
  }
}

}  // namespace
}  // namespace tonelark
