// Keys one character at a time: prints its echo at the cursor, then plays
// its elements and gaps through the tone service. Every mode sends Morse
// through here.
//
// Rhythm, in dits, with s = spacingFactor and c = charGapFactor: a dit 1, a
// dah 3, the silence after every element 1 (the last one included), then the
// character gap 3 * s * c. A blank keys only a character gap, so words stand
// 1 + 6 * s * c apart. (On the PARIS scale the character gap is 2 * s * c and
// a blank 4 * s * c: engine/timing.h.) Each call returns as soon as its last
// silence has started, so the echo of a character shows ahead of its own
// sound.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/code_table.h"
#include "engine/timing.h"
#include "platform/pc.h"

namespace tonelark {

class Keyer {
 public:
  // Prints text at the cursor in the colours in force, without a line end.
  using Echo = std::function<void(std::string_view)>;

  // Both references must outlive the keyer.
  Keyer(Speaker& speaker, const CodeTables& tables, Echo echo);

  // Keys the character in `keyChar` at `keying`, printing it first. Not in
  // the table (the empty text too): prints a blank and keys a blank's gap
  // (BlankGapTicks). A prosign substitute prints its label (" BT ") instead.
  // Raises error 5 when the tone service refuses a tone.
  void SendChar(std::string_view keyChar, const Keying& keying);

  // Keys table entry `entry` (1-45), printing `keyChar` unchanged.
  void SendCode(int entry, std::string_view keyChar, const Keying& keying);

  // SendChar for each character of `text` in turn.
  void SendText(std::string_view text, const Keying& keying);

 private:
  void KeyElements(int entry, const Keying& keying);
  void CharacterGap(const Keying& keying);

  Speaker& speaker_;
  const CodeTables& tables_;
  Echo echo_;
};

// The rising and falling sweeps that mark a screen or window opening and
// closing: 18 tones of 0.12 ticks each. Each returns when its last tone has
// started.
void SweepUp(Speaker& speaker);
void SweepDown(Speaker& speaker);

}  // namespace tonelark
