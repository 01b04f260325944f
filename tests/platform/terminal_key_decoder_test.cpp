#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "platform/screen.h"
#include "platform/terminal/key_decoder.h"

// Only the terminal database's look-up, no curses function macros.
#define NCURSES_NOMACROS
#include <curses.h>
#include <term.h>

namespace tonelark {
namespace {

// A decoded input as a test reads it: the key text, or "<stop>" for Ctrl-C.
std::string Shown(const DecodedInput& input) {
  return input.type == DecodedInput::Type::kInterrupt ? "<stop>" : input.key;
}

// What the bytes give once the terminal has gone quiet.
std::vector<std::string> Settled(std::string_view bytes) {
  const KeyDecoding decoding = DecodeKeys(bytes, 1.0);
  EXPECT_EQ(decoding.consumed, bytes.size()) << "bytes left over";
  std::vector<std::string> keys;
  for (const DecodedInput& input : decoding.inputs) {
    if (input.type == DecodedInput::Type::kKey || input.type == DecodedInput::Type::kInterrupt) {
      keys.push_back(Shown(input));  // replies to queries are no keys
    }
  }
  return keys;
}

std::string Extended(int scan_code) { return std::string(1, '\0') + static_cast<char>(scan_code); }

constexpr int kHome = 71, kUp = 72, kPgUp = 73, kLeft = 75, kCentre = 76, kRight = 77, kEnd = 79, kDown = 80,
              kPgDn = 81, kIns = 82, kDel = 83, kF1 = 59, kF11 = 133, kF12 = 134;

struct KeyCase {
  const char* name;  // the key, and the terminals that send it so
  std::string bytes;
  std::vector<std::string> keys;
};

void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.name; }

const KeyCase kKeyCases[] = {
    // Typing.
    {"Return", "\r", {"\r"}},
    {"LineFeed", "\n", {"\r"}},
    {"CtrlH", "\b", {"\b"}},
    {"Delete127", "\x7f", {"\b"}},
    {"Tab", "\t", {"\t"}},
    {"CtrlA", "\x01", {"\x01"}},
    {"CtrlZ", "\x1a", {"\x1a"}},
    {"CtrlBackslash", "\x1c", {"\x1c"}},
    {"CtrlC", "\x03", {"<stop>"}},
    {"Nul", std::string(1, '\0'), {}},
    {"Letters", "aZ ~", {"a", "Z", " ", "~"}},
    {"EAcute", "\xc3\xa9", {"\x82"}},
    {"Florin", "\xc6\x92", {"\x9f"}},
    {"LightShade", "\xe2\x96\x91", {"\xb0"}},
    {"NoBreakSpace", "\xc2\xa0", {"\xff"}},
    {"SmileyIsNotCtrlA", "\xe2\x98\xba", {}},
    {"HouseIsNotDelete", "\xe2\x8c\x82", {}},
    {"Euro", "\xe2\x82\xac", {}},
    {"Cjk", "\xe4\xb8\xad", {}},
    {"Emoji", "\xf0\x9f\x98\x80", {}},
    {"BrokenUtf8StartsAfresh", "\xc3x\xff", {"x"}},
    {"Overlong", "\xe0\x80\xaf", {}},
    // Cursor keys: CSI in normal mode, SS3 in application mode (xterm,
    // screen, tmux), both on every other terminal.
    {"UpNormal", "\x1b[A", {Extended(kUp)}},
    {"DownNormal", "\x1b[B", {Extended(kDown)}},
    {"RightNormal", "\x1b[C", {Extended(kRight)}},
    {"LeftNormal", "\x1b[D", {Extended(kLeft)}},
    {"UpApplication", "\x1bOA", {Extended(kUp)}},
    {"DownApplication", "\x1bOB", {Extended(kDown)}},
    {"RightApplication", "\x1bOC", {Extended(kRight)}},
    {"LeftApplication", "\x1bOD", {Extended(kLeft)}},
    // Home and End: xterm's CSI H / F and SS3 H / F; VT220, the Linux
    // console, screen and tmux 1~ / 4~; rxvt 7~ / 8~.
    {"HomeXterm", "\x1b[H", {Extended(kHome)}},
    {"EndXterm", "\x1b[F", {Extended(kEnd)}},
    {"HomeXtermApplication", "\x1bOH", {Extended(kHome)}},
    {"EndXtermApplication", "\x1bOF", {Extended(kEnd)}},
    {"HomeVt220ScreenTmux", "\x1b[1~", {Extended(kHome)}},
    {"EndVt220ScreenTmux", "\x1b[4~", {Extended(kEnd)}},
    {"HomeRxvt", "\x1b[7~", {Extended(kHome)}},
    {"EndRxvt", "\x1b[8~", {Extended(kEnd)}},
    {"Insert", "\x1b[2~", {Extended(kIns)}},
    {"Delete", "\x1b[3~", {Extended(kDel)}},
    {"PgUp", "\x1b[5~", {Extended(kPgUp)}},
    {"PgDn", "\x1b[6~", {Extended(kPgDn)}},
    {"KeypadCentre", "\x1b[E", {Extended(kCentre)}},
    {"KeypadCentreLinux", "\x1b[G", {Extended(kCentre)}},
    {"KeypadCentreApplication", "\x1bOE", {Extended(kCentre)}},
    // Function keys: SS3 P..S (xterm, VT220, screen, tmux), 11~..15~ (rxvt,
    // older xterms), CSI [ A..E (the Linux console), then 15~..24~.
    {"F1Xterm", "\x1bOP", {Extended(kF1)}},
    {"F4Xterm", "\x1bOS", {Extended(kF1 + 3)}},
    {"F1Rxvt", "\x1b[11~", {Extended(kF1)}},
    {"F4Rxvt", "\x1b[14~", {Extended(kF1 + 3)}},
    {"F1Linux", "\x1b[[A", {Extended(kF1)}},
    {"F5Linux", "\x1b[[E", {Extended(kF1 + 4)}},
    {"F5", "\x1b[15~", {Extended(kF1 + 4)}},
    {"F6", "\x1b[17~", {Extended(kF1 + 5)}},
    {"F10", "\x1b[21~", {Extended(kF1 + 9)}},
    {"F11", "\x1b[23~", {Extended(kF11)}},
    {"F12", "\x1b[24~", {Extended(kF12)}},
    {"ShiftTab", "\x1b[Z", {Extended(15)}},
    {"ShiftTabLinux", "\x1b\t", {Extended(15)}},
    // With modifiers: the PC's Shift, Ctrl and Alt forms.
    {"ShiftUpXterm", "\x1b[1;2A", {Extended(kUp)}},
    {"CtrlLeftXterm", "\x1b[1;5D", {Extended(115)}},
    {"AltDownXterm", "\x1b[1;3B", {Extended(160)}},
    {"CtrlPgDnXterm", "\x1b[6;5~", {Extended(118)}},
    {"ShiftF1Xterm", "\x1b[1;2P", {Extended(84)}},
    {"CtrlF12Xterm", "\x1b[24;5~", {Extended(138)}},
    {"ShiftF3OldXterm", "\x1bO2R", {Extended(86)}},
    {"ShiftUpRxvt", "\x1b[a", {Extended(kUp)}},
    {"CtrlRightRxvt", "\x1bOc", {Extended(116)}},
    {"ShiftHomeRxvt", "\x1b[7$", {Extended(kHome)}},
    {"CtrlEndRxvt", "\x1b[8^", {Extended(117)}},
    // The keypad in application mode types what its keys show.
    {"KeypadDigits", "\x1bOp\x1bOy", {"0", "9"}},
    {"KeypadSigns", "\x1bOj\x1bOk\x1bOm\x1bOn\x1bOo\x1bOX", {"*", "+", "-", ".", "/", "="}},
    {"KeypadEnter", "\x1bOM", {"\r"}},
    // Alt + letter or digit is the PC's Alt key; other Alt keys give nothing.
    {"AltA",
     "\x1b"
     "a",
     {Extended(30)}},
    {"AltShiftA",
     "\x1b"
     "A",
     {Extended(30)}},
    {"AltQ", "\x1bq", {Extended(16)}},
    {"AltM", "\x1bm", {Extended(50)}},
    {"AltOAlone", "\x1bO", {Extended(24)}},
    {"Alt1",
     "\x1b"
     "1",
     {Extended(120)}},
    {"Alt0",
     "\x1b"
     "0",
     {Extended(129)}},
    {"AltEquals", "\x1b=", {Extended(131)}},
    {"AltComma", "\x1b,", {}},
    {"AltBackspace", "\x1b\x7f", {}},
    {"AltEnter", "\x1b\r", {}},
    {"AltEAcute", "\x1b\xc3\xa9", {}},
    {"AltCtrlCStillStops", "\x1b\x03", {"<stop>"}},
    {"AltBracketAlone", "\x1b[", {}},
    // Esc alone, and twice.
    {"Esc", "\x1b", {"\x1b"}},
    {"EscEsc", "\x1b\x1b", {"\x1b", "\x1b"}},
    {"EscThenUp", "\x1b\x1b[A", {"\x1b", Extended(kUp)}},
    // Sequences of no key are read whole and dropped.
    {"F13", "\x1b[25~", {}},
    {"PasteBrackets", "\x1b[200~hi\x1b[201~", {"h", "i"}},
    {"FocusIn", "\x1b[I", {}},
    {"DeviceAttributesReply", "\x1b[?1;2c", {}},
    {"MouseReportSgr", "\x1b[<0;12;5M", {}},
    {"UnknownSs3", "\x1bOZ", {}},
    {"LinuxUnknown", "\x1b[[Z", {}},
    {"Intermediates", "\x1b[1 q", {}},
    {"BrokenOffSequence", "\x1b[12\rx", {"\r", "x"}},
    {"SequencesBackToBack", "\x1b[4~\x1b[6~x\x1bOA", {Extended(kEnd), Extended(kPgDn), "x", Extended(kUp)}},
};

class TerminalKeyDecoderTable : public ::testing::TestWithParam<KeyCase> {};

TEST_P(TerminalKeyDecoderTable, DecodesToPcKeys) {
  const KeyCase& c = GetParam();
  EXPECT_EQ(Settled(c.bytes), c.keys);
}

INSTANTIATE_TEST_SUITE_P(Terminal, TerminalKeyDecoderTable, ::testing::ValuesIn(kKeyCases),
                         [](const ::testing::TestParamInfo<KeyCase>& param_info) {
                           return std::string(param_info.param.name);
                         });

// Every CP437 glyph of the upper half typed as its Unicode character comes
// back as its own byte.
TEST(TerminalKeyDecoderTest, UpperHalfRoundTrips) {
  for (int byte = 0x80; byte < 0x100; ++byte) {
    std::string utf8;
    AppendUtf8(utf8, Cp437ToUnicode(static_cast<std::uint8_t>(byte)));
    EXPECT_EQ(Settled(utf8), std::vector<std::string>{std::string(1, static_cast<char>(byte))}) << byte;
  }
}

// What the terminal database says each terminal sends for each key must come
// out as that key, alone and between typed letters, whatever TERM is set to.
TEST(TerminalKeyDecoderTest, EveryKeyOfTheTerminalDatabaseUnderEachTerm) {
  struct Capability {
    std::string name;
    std::string key;
  };
  std::vector<Capability> capabilities = {
      {"khome", Extended(kHome)},
      {"kend", Extended(kEnd)},
      {"kich1", Extended(kIns)},
      {"kdch1", Extended(kDel)},
      {"kpp", Extended(kPgUp)},
      {"knp", Extended(kPgDn)},
      {"kcuu1", Extended(kUp)},
      {"kcud1", Extended(kDown)},
      {"kcub1", Extended(kLeft)},
      {"kcuf1", Extended(kRight)},
      {"kcbt", Extended(15)},
      {"kent", "\r"},
      {"kbs", "\b"},
      {"kf11", Extended(kF11)},
      {"kf12", Extended(kF12)},
  };
  for (int f = 1; f <= 10; ++f) {
    capabilities.push_back({"kf" + std::to_string(f), Extended(kF1 + f - 1)});
  }
  const char* const terms[] = {"xterm",        "xterm-256color", "vt100",  "vt220",           "rxvt",
                               "rxvt-unicode", "linux",          "screen", "screen-256color", "tmux",
                               "tmux-256color"};
  std::FILE* null_output = std::fopen("/dev/null", "w");
  ASSERT_NE(null_output, nullptr);
  for (const char* term : terms) {
    int status = 0;
    if (setupterm(term, fileno(null_output), &status) != OK) {
      ADD_FAILURE() << "no terminal database entry for " << term;
      continue;
    }
    int checked = 0;
    for (const auto& [name, key] : capabilities) {
      // VT100 keyboards have PF1-PF4 only; the database gives the keypad's
      // digits as its F5-F10, and they type digits here.
      if (std::string(term) == "vt100" && name.rfind("kf", 0) == 0 && std::stoi(name.substr(2)) >= 5) {
        continue;
      }
      const char* value = tigetstr(name.c_str());
      if (value == nullptr || value == reinterpret_cast<const char*>(-1)) {
        continue;
      }
      ++checked;
      EXPECT_EQ(Settled(value), std::vector<std::string>{key}) << term << " " << name;
      EXPECT_EQ(Settled(std::string("a") + value + "b"), (std::vector<std::string>{"a", key, "b"}))
          << term << " " << name;
    }
    EXPECT_GE(checked, 6) << term;
    del_curterm(cur_term);
  }
  std::fclose(null_output);
}

// The decisions that hang on timing: a byte that may begin a sequence waits
// for more while the terminal keeps sending, and no longer.
TEST(TerminalKeyDecoderTest, LoneEscWaitsOnlyUntilTheTerminalIsQuiet) {
  const double soon = kSequenceWaitSeconds / 2;
  const double quiet = kSequenceWaitSeconds;

  KeyDecoding waiting = DecodeKeys("\x1b", soon);
  EXPECT_TRUE(waiting.inputs.empty());
  EXPECT_EQ(waiting.consumed, 0u);
  const KeyDecoding esc = DecodeKeys("\x1b", quiet);
  ASSERT_EQ(esc.inputs.size(), 1u);
  EXPECT_EQ(esc.inputs[0].key, "\x1b");

  // Typed text before the Esc is not held back with it.
  waiting = DecodeKeys("ab\x1b", soon);
  EXPECT_EQ(waiting.inputs.size(), 2u);
  EXPECT_EQ(waiting.consumed, 2u);

  // A sequence that comes in pieces is put together.
  for (std::string_view first : {"\x1b", "\x1b[", "\x1b[2", "\x1b[24", "\x1b[24;", "\x1bO", "\x1b[["}) {
    EXPECT_EQ(DecodeKeys(first, soon).consumed, 0u) << first;
  }
  EXPECT_EQ(Settled(std::string("\x1b[24") + "~"), std::vector<std::string>{Extended(kF12)});

  // An unfinished sequence is dropped once quiet, never typed.
  for (std::string_view unfinished : {"\x1b[24", "\x1b[1;", "\x1b[[", "\x1bO5"}) {
    const KeyDecoding dropped = DecodeKeys(unfinished, quiet);
    EXPECT_TRUE(dropped.inputs.empty()) << unfinished;
    EXPECT_EQ(dropped.consumed, unfinished.size()) << unfinished;
  }

  // So is half a character.
  EXPECT_EQ(DecodeKeys("\xe2\x96", soon).consumed, 0u);
  EXPECT_TRUE(DecodeKeys("\xe2\x96", quiet).inputs.empty());
  EXPECT_EQ(DecodeKeys("\xe2\x96", quiet).consumed, 2u);
}

// A sequence whose final byte comes just at the longest a sequence may run
// decodes the same whether the terminal sends it at once or byte by byte.
TEST(TerminalKeyDecoderTest, SequenceEndingAtTheLimitIsTheSameInPieces) {
  for (const std::string start : {"\x1bO", "\x1b["}) {
    for (std::size_t digits = 60; digits <= 64; ++digits) {
      const std::string bytes = start + std::string(digits, '0') + "~x";
      std::vector<std::string> piecewise;
      std::string pending;
      for (char byte : bytes) {
        pending += byte;
        const KeyDecoding decoding = DecodeKeys(pending, 0);
        for (const DecodedInput& input : decoding.inputs) {
          piecewise.push_back(Shown(input));
        }
        pending.erase(0, decoding.consumed);
      }
      for (const DecodedInput& input : DecodeKeys(pending, 1.0).inputs) {
        piecewise.push_back(Shown(input));
      }
      EXPECT_EQ(piecewise, Settled(bytes)) << start.substr(1) << " with " << digits << " digits";
    }
  }
}

TEST(TerminalKeyDecoderTest, EndlessSequenceIsGivenUpWithoutWaitingForever) {
  const std::string endless = "\x1b[" + std::string(200, '1');
  const KeyDecoding decoding = DecodeKeys(endless, 0);
  EXPECT_GT(decoding.consumed, 0u);
  for (const DecodedInput& input : decoding.inputs) {
    EXPECT_NE(input.key, "\x1b");
  }
}

}  // namespace
}  // namespace tonelark

namespace tonelark {
namespace {

// The progressive keyboard protocol: presses and releases as edges, with the
// press still a PC key, and the replies to the query that finds it.
std::string Described(const DecodedInput& input) {
  switch (input.type) {
    case DecodedInput::Type::kKeyEdge:
      return std::string(input.down ? "+" : "-") + input.edge + (input.key.empty() ? "" : "=" + input.key);
    case DecodedInput::Type::kProtocolFlags:
      return "<flags>";
    case DecodedInput::Type::kDeviceAttributes:
      return "<attributes>";
    case DecodedInput::Type::kInterrupt:
      return "<stop>";
    case DecodedInput::Type::kKey:
      break;
  }
  return input.key;
}

TEST(TerminalKeyDecoderTest, ReadsPressesAndReleasesOfTheProgressiveProtocol) {
  const struct {
    const char* bytes;
    std::vector<std::string> inputs;
  } rows[] = {
      // As kitty sends Space, Left Ctrl and Right Ctrl with xdotool.
      {"\x1b[32u\x1b[32;1:3u", {"+space= ", "-space"}},
      {"\x1b[57442u\x1b[57442;5:3u", {"+left-ctrl", "-left-ctrl"}},
      {"\x1b[57448;5u\x1b[57448;5:3u", {"+right-ctrl", "-right-ctrl"}},
      {"\x1b[27u\x1b[27;1:3u", {"+esc=\x1b", "-esc"}},
      {"\x1b[13u\x1b[127u\x1b[9u", {"+enter=\r", "+backspace=\b", "+tab=\t"}},
      {"\x1b[97u\x1b[97;2u\x1b[97;5u", {"+a=a", "+a=A", "+a=\x01"}},
      {"\x1b[97;1:2u\x1b[57442;5:2u", {"+=a"}},  // repeats type, and change no edge
      {"\x1b[99;5u", {"<stop>"}},
      {"\x1b[1;1:3A\x1b[1;1:1A", {Extended(kUp)}},  // an arrow's release keys nothing
      {"\x1b[?0u\x1b[?62;22c", {"<flags>", "<attributes>"}},
      {"\x1b[?1;2c", {"<attributes>"}},  // an old terminal: no protocol
      {"\x1b[57399u", {"+key-57399"}},
  };
  for (const auto& row : rows) {
    const KeyDecoding decoding = DecodeKeys(row.bytes, 1.0);
    std::vector<std::string> got;
    for (const DecodedInput& input : decoding.inputs) {
      got.push_back(Described(input));
    }
    EXPECT_EQ(got, row.inputs) << row.bytes + 1;
    EXPECT_EQ(decoding.consumed, std::string_view(row.bytes).size());
  }
}

}  // namespace
}  // namespace tonelark
