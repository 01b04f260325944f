// Key-down and key-up times as a human sender would key a text: at a speed,
// with a dah/dit ratio, uneven by a share of each element, possibly with
// dits and dahs off their lengths and a change of speed part-way. The
// decoder's tests and its accuracy benchmark read the same streams.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tonelark {

struct KeyPress {
  double down_s;
  double up_s;
};

struct FistStyle {
  double wpm = 20;
  double ratio = 3;                 // dah / dit
  double jitter = 0;                // each mark and gap off by up to this share, evenly spread
  double dit_scale = 1;             // dits this much of a dit (a heavy fist keys short dits ...)
  double dah_scale = 1;             // ... and long dahs
  std::size_t speed_change_at = 0;  // from this character of the text on (0: never) ...
  double wpm_after = 0;             // ... the speed is this
  std::uint32_t seed = 1;
};

// The presses for `text` (letters, digits, and blanks between words).
std::vector<KeyPress> KeyedStream(std::string_view text, const FistStyle& style);

// Characters of `decoded` that match `sent` when the two are lined up with
// the fewest edits, as a share of `sent`'s characters (blanks not counted).
double DecodeAccuracy(std::string_view sent, std::string_view decoded);

// A text of common words, for the streams.
inline constexpr std::string_view kStreamText =
    "THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG 1234567890 CQ CQ DE W1AW K "
    "NAME IS PAT QTH BOSTON RST 599 HOW COPY SO HR TNX FER CALL 73 ES GUD DX "
    "PACK MY BOX WITH FIVE DOZEN LIQUOR JUGS";

}  // namespace tonelark
