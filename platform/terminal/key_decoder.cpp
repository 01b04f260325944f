#include "platform/terminal/key_decoder.h"

#include <array>
#include <cctype>
#include <cstdint>
#include <optional>

#include "platform/screen.h"
#include "platform/utf8.h"

namespace tonelark {

namespace {

constexpr unsigned char kEscByte = 0x1b;
constexpr unsigned char kCtrlC = 3;
constexpr unsigned char kDelByte = 127;
// A sequence still unfinished after this many bytes is no key's.
constexpr std::size_t kLongestSequence = 64;

// The keys of the PC's editing pad, cursor pad and function row.
enum class PadKey { kHome, kUp, kPgUp, kLeft, kCentre, kRight, kEnd, kDown, kPgDn, kIns, kDel, kF1 };

// A pad key's scan code plain, with Shift, with Ctrl and with Alt; 0 where
// the PC has none. F2..F12 follow F1 in the table.
struct ScanCodes {
  int plain;
  int shift;
  int ctrl;
  int alt;
};

constexpr ScanCodes kPadScanCodes[] = {
    {71, 71, 119, 151},  // Home
    {72, 72, 141, 152},  // Up
    {73, 73, 132, 153},  // PgUp
    {75, 75, 115, 155},  // Left
    {76, 76, 143, 0},    // the keypad's 5 with Num Lock off
    {77, 77, 116, 157},  // Right
    {79, 79, 117, 159},  // End
    {80, 80, 145, 160},  // Down
    {81, 81, 118, 161},  // PgDn
    {82, 82, 146, 162},  // Ins
    {83, 83, 147, 163},  // Del
    {59, 84, 94, 104},  {60, 85, 95, 105},  {61, 86, 96, 106},    {62, 87, 97, 107},
    {63, 88, 98, 108},  {64, 89, 99, 109},  {65, 90, 100, 110},   {66, 91, 101, 111},
    {67, 92, 102, 112}, {68, 93, 103, 113}, {133, 135, 137, 139}, {134, 136, 138, 140},  // F1..F12
};

constexpr int kShiftTabScanCode = 15;

// The PC's Alt + letter scan codes follow the keyboard's rows.
constexpr std::string_view kLetterRows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
constexpr int kLetterRowStarts[] = {16, 30, 44};
constexpr int kAltOneScanCode = 120;  // Alt+1..9, then Alt+0, Alt+-, Alt+=

// The modifier number of xterm-style sequences (1 + Shift 1, Alt 2, Ctrl 4,
// Meta 8).
struct Modifiers {
  bool shift = false;
  bool alt = false;
  bool ctrl = false;
};

Modifiers FromModifierNumber(int number) {
  const int bits = number > 1 ? number - 1 : 0;
  return Modifiers{(bits & 1) != 0, (bits & (2 | 8)) != 0, (bits & 4) != 0};
}

constexpr Modifiers kNone{};
constexpr Modifiers kShift{true, false, false};
constexpr Modifiers kCtrl{false, false, true};

DecodedInput Input(DecodedInput::Type type) {
  DecodedInput input;
  input.type = type;
  return input;
}

DecodedInput Key(std::string text) {
  DecodedInput input;
  input.key = std::move(text);
  return input;
}

DecodedInput Extended(int scan_code) {
  std::string text(1, '\0');
  text += static_cast<char>(scan_code);
  return Key(std::move(text));
}

PadKey FunctionKey(int number) { return static_cast<PadKey>(static_cast<int>(PadKey::kF1) + number - 1); }

std::optional<DecodedInput> Pad(PadKey key, Modifiers mods) {
  const ScanCodes& codes = kPadScanCodes[static_cast<int>(key)];
  const int code = mods.ctrl ? codes.ctrl : mods.alt ? codes.alt : mods.shift ? codes.shift : codes.plain;
  if (code == 0) {
    return std::nullopt;
  }
  return Extended(code);
}

std::optional<DecodedInput> AltKey(unsigned char ch) {
  if (ch >= 'a' && ch <= 'z') {
    ch = static_cast<unsigned char>(ch - 'a' + 'A');
  }
  for (std::size_t row = 0; row < std::size(kLetterRows); ++row) {
    const std::size_t at = kLetterRows[row].find(static_cast<char>(ch));
    if (at != std::string_view::npos) {
      return Extended(kLetterRowStarts[row] + static_cast<int>(at));
    }
  }
  constexpr std::string_view kDigitRow = "1234567890-=";
  const std::size_t at = kDigitRow.find(static_cast<char>(ch));
  if (at != std::string_view::npos) {
    return Extended(kAltOneScanCode + static_cast<int>(at));
  }
  return std::nullopt;
}

// A character the terminal sent, by its code point.
std::optional<DecodedInput> CharacterKey(char32_t ch) {
  if (ch == kCtrlC) {
    return Input(DecodedInput::Type::kInterrupt);
  }
  if (ch == '\r' || ch == '\n') {
    return Key("\r");
  }
  if (ch == '\b' || ch == kDelByte) {
    return Key("\b");
  }
  // Ctrl-@ (NUL) has no place in a one-byte key text: a NUL starts an
  // extended key.
  if (ch == 0) {
    return std::nullopt;
  }
  if (ch < 0x80) {
    // Tab, Esc, Ctrl-letters, Ctrl-\ ] ^ _ and printable ASCII are their own byte.
    return Key(std::string(1, static_cast<char>(ch)));
  }
  // Only CP437's upper half: a typed smiley must not turn into Ctrl-A.
  const int byte = UnicodeToCp437(ch);
  if (byte < 0x80) {
    return std::nullopt;
  }
  return Key(std::string(1, static_cast<char>(byte)));
}

// What the bytes at one place come to: `length` bytes used up (0: the bytes
// may be the start of something longer, wait for more), and the input they
// give, if any.
struct Step {
  std::size_t length = 0;
  std::optional<DecodedInput> input;
};

constexpr Step kWait{};

Step Dropped(std::size_t length) { return Step{length, std::nullopt}; }

// The numbers of a sequence's parameters ("1;5" gives 1, 5); an empty one
// counts as 1.
std::array<int, 2> Numbers(std::string_view params) {
  std::array<int, 2> numbers{1, 1};
  std::size_t index = 0;
  int value = 0;
  bool any = false;
  for (char c : params) {
    if (c == ';') {
      if (index < numbers.size()) {
        numbers[index] = any ? value : 1;
      }
      ++index;
      value = 0;
      any = false;
    } else if (c >= '0' && c <= '9' && value < 10000) {
      value = value * 10 + (c - '0');
      any = true;
    }
  }
  if (index < numbers.size()) {
    numbers[index] = any ? value : 1;
  }
  return numbers;
}

// The keys of the "CSI n ~" form (VT220, the Linux console, rxvt, screen).
std::optional<PadKey> TildeKey(int number) {
  switch (number) {
    case 1:
    case 7:
      return PadKey::kHome;
    case 2:
      return PadKey::kIns;
    case 3:
      return PadKey::kDel;
    case 4:
    case 8:
      return PadKey::kEnd;
    case 5:
      return PadKey::kPgUp;
    case 6:
      return PadKey::kPgDn;
    default:
      break;
  }
  if (number >= 11 && number <= 15) {
    return FunctionKey(number - 10);
  }
  if (number >= 17 && number <= 21) {
    return FunctionKey(number - 11);
  }
  if (number == 23 || number == 24) {
    return FunctionKey(number - 12);
  }
  return std::nullopt;
}

// A final letter that names a key both after CSI and after SS3.
std::optional<PadKey> LetterKey(char final) {
  switch (final) {
    case 'A':
      return PadKey::kUp;
    case 'B':
      return PadKey::kDown;
    case 'C':
      return PadKey::kRight;
    case 'D':
      return PadKey::kLeft;
    case 'H':
      return PadKey::kHome;
    case 'F':
      return PadKey::kEnd;
    case 'E':
      return PadKey::kCentre;
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return FunctionKey(final - 'P' + 1);
    default:
      return std::nullopt;
  }
}

// rxvt's Shift + arrow (CSI a..d) and Ctrl + arrow (SS3 a..d).
std::optional<PadKey> LowerArrowKey(char final) {
  if (final >= 'a' && final <= 'd') {
    return LetterKey(static_cast<char>(final - 'a' + 'A'));
  }
  return std::nullopt;
}

std::optional<DecodedInput> PadOrNothing(std::optional<PadKey> key, Modifiers mods) {
  return key ? Pad(*key, mods) : std::nullopt;
}

// A key's fields in the progressive protocol: "code[:alternates];mods[:event]".
struct ProgressiveFields {
  int code = 1;
  int mods = 1;
  int event = 1;  // 1 press, 2 repeat, 3 release
};

ProgressiveFields ProgressiveOf(std::string_view params) {
  ProgressiveFields fields;
  int* targets[] = {&fields.code, nullptr, &fields.mods, &fields.event};
  std::size_t field = 0;  // 0 code, 1 alternates, 2 mods, 3 event
  int value = 0;
  bool any = false;
  const auto store = [&] {
    if (field < std::size(targets) && targets[field] != nullptr && any) {
      *targets[field] = value;
    }
    value = 0;
    any = false;
  };
  for (const char c : params) {
    if (c == ';') {
      store();
      field = field < 2 ? 2 : 4;
    } else if (c == ':') {
      store();
      ++field;
    } else if (c >= '0' && c <= '9' && value < 1000000) {
      value = value * 10 + (c - '0');
      any = true;
    }
  }
  store();
  return fields;
}

// The names of the keys that have no character, by their protocol codes.
struct NamedKey {
  int code;
  const char* name;
  const char* pc_key;
};
constexpr NamedKey kNamedKeys[] = {
    {27, "esc", "\x1b"},        {13, "enter", "\r"},       {9, "tab", "\t"},         {127, "backspace", "\b"},
    {32, "space", " "},         {57441, "left-shift", ""}, {57442, "left-ctrl", ""}, {57443, "left-alt", ""},
    {57447, "right-shift", ""}, {57448, "right-ctrl", ""}, {57449, "right-alt", ""},
};

// "CSI code ; mods : event u": a key's press, repeat or release.
std::optional<DecodedInput> ProgressiveKey(std::string_view params) {
  const ProgressiveFields fields = ProgressiveOf(params);
  const Modifiers mods = FromModifierNumber(fields.mods);
  DecodedInput input = Input(DecodedInput::Type::kKeyEdge);
  input.down = fields.event != 3;
  std::string pc_key;
  for (const NamedKey& named : kNamedKeys) {
    if (named.code == fields.code) {
      input.edge = named.name;
      pc_key = named.pc_key;
    }
  }
  if (input.edge.empty() && fields.code > 32 && fields.code < 127) {
    auto ch = static_cast<unsigned char>(fields.code);
    input.edge = std::string(1, static_cast<char>(std::tolower(ch)));
    if (mods.ctrl && std::isalpha(ch) != 0) {
      if (std::tolower(ch) == 'c' && input.down) {
        return Input(DecodedInput::Type::kInterrupt);
      }
      pc_key = std::string(1, static_cast<char>(std::tolower(ch) - 'a' + 1));
    } else if (mods.alt) {
      if (const std::optional<DecodedInput> alt = AltKey(ch)) {
        pc_key = alt->key;
      }
    } else {
      pc_key = std::string(1, static_cast<char>(mods.shift ? std::toupper(ch) : ch));
    }
  }
  if (input.edge.empty()) {
    input.edge = "key-" + std::to_string(fields.code);
  }
  if (fields.event != 3) {
    input.key = pc_key;
  }
  if (fields.event == 2) {
    // A repeat types again but changes nothing on the key: no edge.
    if (input.key.empty()) {
      return std::nullopt;
    }
    input.edge.clear();
  }
  return input;
}

// The event type a key sequence carries with "report event types" on.
int EventTypeOf(std::string_view params) { return ProgressiveOf(params).event; }

// The parameters without the protocol's ":event" parts, for the older forms.
std::string WithoutSubfields(std::string_view params) {
  std::string plain;
  bool skipping = false;
  for (const char c : params) {
    if (c == ':') {
      skipping = true;
    } else if (c == ';') {
      skipping = false;
      plain += c;
    } else if (!skipping) {
      plain += c;
    }
  }
  return plain;
}

std::optional<DecodedInput> CsiKey(std::string_view params, std::string_view intermediates, char final) {
  if (!params.empty() && params.front() == '?' && intermediates.empty()) {
    if (final == 'u') {
      return Input(DecodedInput::Type::kProtocolFlags);
    }
    if (final == 'c') {
      return Input(DecodedInput::Type::kDeviceAttributes);
    }
  }
  if (!params.empty() && params.front() >= '<') {
    return std::nullopt;  // private forms: replies and reports, no keys
  }
  if (!intermediates.empty()) {
    return std::nullopt;
  }
  if (final == 'u') {
    return ProgressiveKey(params);
  }
  if (EventTypeOf(params) == 3) {
    return std::nullopt;  // the release of a key that keys nothing
  }
  const std::string plain = WithoutSubfields(params);
  const std::array<int, 2> numbers = Numbers(plain);
  const Modifiers mods = FromModifierNumber(numbers[1]);
  switch (final) {
    case '~':
      return PadOrNothing(TildeKey(numbers[0]), mods);
    case '$':  // rxvt: Shift, Ctrl and both with the "CSI n ~" keys
      return PadOrNothing(TildeKey(numbers[0]), kShift);
    case '^':
    case '@':
      return PadOrNothing(TildeKey(numbers[0]), kCtrl);
    case 'G':  // the keypad's 5 on the Linux console
      return Pad(PadKey::kCentre, mods);
    case 'Z':
      return Extended(kShiftTabScanCode);
    default:
      break;
  }
  if (const std::optional<PadKey> arrow = LowerArrowKey(final)) {
    return Pad(*arrow, kShift);
  }
  return PadOrNothing(LetterKey(final), mods);
}

// The keypad in application mode: SS3 and a letter for Enter and each
// character key.
std::optional<DecodedInput> KeypadCharacter(char final) {
  constexpr std::string_view kKeypad = "*+,-./0123456789";  // SS3 j..y
  if (final >= 'j' && final <= 'y') {
    return Key(std::string(1, kKeypad[static_cast<std::size_t>(final - 'j')]));
  }
  if (final == 'M') {
    return Key("\r");
  }
  if (final == 'X') {
    return Key("=");
  }
  return std::nullopt;
}

std::optional<DecodedInput> Ss3Key(std::string_view params, char final) {
  // The modifier is the last number (older xterms send SS3 5 A).
  const std::array<int, 2> numbers = Numbers(params);
  const int modifier = params.find(';') != std::string_view::npos ? numbers[1] : numbers[0];
  const Modifiers mods = FromModifierNumber(modifier);
  if (const std::optional<PadKey> arrow = LowerArrowKey(final)) {
    return Pad(*arrow, kCtrl);
  }
  if (const std::optional<PadKey> key = LetterKey(final)) {
    return Pad(*key, mods);
  }
  return KeypadCharacter(final);
}

bool IsParameterByte(unsigned char c) { return c >= 0x30 && c <= 0x3F; }
bool IsIntermediateByte(unsigned char c) { return c >= 0x20 && c <= 0x2F; }
bool IsFinalByte(unsigned char c) { return c >= 0x40 && c <= 0x7E; }

// How long a run of bytes may still grow before it is given up.
Step Unfinished(std::size_t length, bool settled) {
  return settled || length > kLongestSequence ? Dropped(length) : kWait;
}

Step DecodeUtf8(std::string_view bytes, bool settled) {
  const std::optional<Utf8Lead> lead = Utf8LeadOf(static_cast<unsigned char>(bytes[0]));
  if (!lead) {
    return Dropped(1);  // not a lead byte
  }
  char32_t ch = lead->bits;
  for (std::size_t i = 1; i < lead->length; ++i) {
    if (i == bytes.size()) {
      return Unfinished(i, settled);
    }
    const auto next = static_cast<unsigned char>(bytes[i]);
    if (!IsUtf8Continuation(next)) {
      return Dropped(i);  // broken off: the next byte starts afresh
    }
    ch = WithContinuation(ch, next);
  }
  return Step{lead->length, IsValidUtf8(ch, lead->length) ? CharacterKey(ch) : std::nullopt};
}

// "Esc [": the Linux console's "Esc [ [ A".."Esc [ [ E" for F1-F5, or
// parameters, intermediates and a final byte.
Step DecodeCsi(std::string_view bytes, bool settled) {
  constexpr std::size_t kStart = 2;
  if (bytes.size() > kStart && bytes[kStart] == '[') {
    if (bytes.size() == kStart + 1) {
      return Unfinished(bytes.size(), settled);
    }
    const auto final = static_cast<unsigned char>(bytes[kStart + 1]);
    if (final >= 'A' && final <= 'E') {
      return Step{kStart + 2, Pad(FunctionKey(final - 'A' + 1), kNone)};
    }
    return IsFinalByte(final) ? Dropped(kStart + 2) : Dropped(kStart + 1);
  }
  std::size_t params_end = kStart;
  for (std::size_t i = kStart; i < bytes.size(); ++i) {
    if (i >= kLongestSequence) {
      return Dropped(i);
    }
    const auto c = static_cast<unsigned char>(bytes[i]);
    const bool in_params = params_end == i;
    if (in_params && IsParameterByte(c)) {
      params_end = i + 1;
      continue;
    }
    // rxvt ends its shifted editing keys with "$" right after the number.
    const bool rxvt_shift = c == '$' && in_params && i > kStart;
    if (IsFinalByte(c) || rxvt_shift) {
      return Step{i + 1, CsiKey(bytes.substr(kStart, params_end - kStart),
                                bytes.substr(params_end, i - params_end), static_cast<char>(c))};
    }
    if (!IsIntermediateByte(c)) {
      return Dropped(i);  // broken off: the byte starts afresh
    }
  }
  return Unfinished(bytes.size(), settled);
}

// "Esc O", optional modifier digits, a final byte. Alone it is Alt+O.
Step DecodeSs3(std::string_view bytes, bool settled) {
  constexpr std::size_t kStart = 2;
  if (bytes.size() == kStart) {
    return settled ? Step{kStart, AltKey('O')} : kWait;
  }
  std::size_t i = kStart;
  while (i < bytes.size() && (std::isdigit(static_cast<unsigned char>(bytes[i])) != 0 || bytes[i] == ';')) {
    if (i >= kLongestSequence) {
      return Dropped(i);
    }
    ++i;
  }
  if (i == bytes.size()) {
    return Unfinished(i, settled);
  }
  const auto final = static_cast<unsigned char>(bytes[i]);
  if (IsFinalByte(final)) {
    return Step{i + 1, Ss3Key(bytes.substr(kStart, i - kStart), static_cast<char>(final))};
  }
  return i == kStart ? Step{kStart, AltKey('O')} : Dropped(i);
}

Step DecodeOne(std::string_view bytes, bool settled);

// Esc and what follows it.
Step DecodeEscape(std::string_view bytes, bool settled) {
  if (bytes.size() == 1) {
    return settled ? Step{1, Key("\x1b")} : kWait;
  }
  const auto next = static_cast<unsigned char>(bytes[1]);
  if (next == '[') {
    return DecodeCsi(bytes, settled);
  }
  if (next == 'O') {
    return DecodeSs3(bytes, settled);
  }
  if (next == kEscByte) {
    return Step{1, Key("\x1b")};  // Esc twice: the first is a key of its own
  }
  if (next == kCtrlC) {
    return Step{2, CharacterKey(kCtrlC)};  // a stop request, with Alt or without
  }
  if (next == '\t') {
    return Step{2, Extended(kShiftTabScanCode)};  // the Linux console's Shift+Tab
  }
  if (next >= 0x80) {
    // Alt with a character beyond ASCII: the PC has no such key.
    const Step character = DecodeUtf8(bytes.substr(1), settled);
    return character.length == 0 ? kWait : Dropped(1 + character.length);
  }
  // Alt with a control key (Alt+Enter, Alt+Backspace) has no PC key either,
  // and must not act as the Esc that clears a typed line.
  return Step{2, next < 0x20 || next == kDelByte ? std::nullopt : AltKey(next)};
}

Step DecodeOne(std::string_view bytes, bool settled) {
  const auto first = static_cast<unsigned char>(bytes[0]);
  if (first == kEscByte) {
    return DecodeEscape(bytes, settled);
  }
  if (first >= 0x80) {
    return DecodeUtf8(bytes, settled);
  }
  return Step{1, CharacterKey(first)};
}

}  // namespace

KeyDecoding DecodeKeys(std::string_view bytes, double quiet_seconds) {
  const bool settled = quiet_seconds >= kSequenceWaitSeconds;
  KeyDecoding decoding;
  while (decoding.consumed < bytes.size()) {
    const Step step = DecodeOne(bytes.substr(decoding.consumed), settled);
    if (step.length == 0) {
      break;
    }
    if (step.input) {
      decoding.inputs.push_back(*step.input);
    }
    decoding.consumed += step.length;
  }
  return decoding;
}

}  // namespace tonelark
