// Turns the bytes a terminal sends for typed keys into the PC key texts that
// Keys::Poll() hands out. Every common terminal's forms of the editing keys,
// arrows and F1-F12 are known (xterm in normal and application mode, VT220,
// rxvt, the Linux console, screen, tmux), whatever TERM claims, so a key is
// never taken apart into Esc and characters. Any other escape sequence is
// read whole and dropped; Esc with a letter or digit (what terminals send for
// Alt) becomes the PC's Alt key; Esc alone is Esc once nothing follows it.
//
// Pure: the result depends only on the bytes and on how long the terminal
// has been quiet since the last of them, so a test can replay any timing.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tonelark {

// How long a byte that may begin a longer sequence (Esc, Esc [, the start of
// a UTF-8 character) waits for the rest. A terminal sends a key's sequence in
// one write, so this is short: a lone Esc still acts at once for the learner.
inline constexpr double kSequenceWaitSeconds = 0.05;

struct DecodedInput {
  enum class Type {
    kKey,               // `key` holds the PC key text
    kInterrupt,         // Ctrl-C: the program is asked to stop, like Ctrl-Break
    kKeyEdge,           // a key went down or up (progressive keyboard protocol);
                        // `key`: the PC key text of a press, or empty
    kProtocolFlags,     // the reply to the protocol query: the terminal speaks it
    kDeviceAttributes,  // the reply to the device-attributes query
  };
  Type type = Type::kKey;
  std::string key;
  std::string edge;  // of a kKeyEdge: the key's name as KeyEdge names it
  bool down = true;  // of a kKeyEdge
  bool operator==(const DecodedInput&) const = default;
};

// What a terminal is sent to learn whether it reports key releases: the
// protocol query, then a device-attributes query that every terminal
// answers, so the answer to the first is known once the second's has come.
inline constexpr char kKeyProtocolQuery[] = "\x1b[?u\x1b[c";
// Pushes the flags "report event types" and "report all keys as escape
// codes", and pops them again.
inline constexpr char kKeyProtocolPush[] = "\x1b[>10u";
inline constexpr char kKeyProtocolPop[] = "\x1b[<u";

struct KeyDecoding {
  std::vector<DecodedInput> inputs;
  // Bytes used up. The rest may begin a longer input: hand it in again with
  // the bytes that follow, or alone once the terminal has been quiet.
  std::size_t consumed = 0;
};

// Decodes as much of `bytes` as forms whole inputs. A tail that may still
// grow into a longer sequence is left over while `quiet_seconds` (the time
// since the last byte arrived) is below kSequenceWaitSeconds; after that it
// is decoded as it stands: Esc alone is Esc, Esc + letter is Alt + letter,
// an unfinished sequence or character is dropped.
KeyDecoding DecodeKeys(std::string_view bytes, double quiet_seconds);

}  // namespace tonelark
