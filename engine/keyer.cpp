/*
 * Turns characters into tone and silence requests on a Speaker and passes each one's text to an
 * echo callback first. SendText goes character by character through SendChar, which looks up the
 * entry and hands it to SendCode for the elements and the closing gap. The sweeps stand apart and
 * need only a speaker.
 */
#include "engine/keyer.h"

namespace tonelark {

namespace {

constexpr float kSweepToneTicks = 0.12f;

}  // namespace

Keyer::Keyer(Speaker& speaker, const CodeTables& tables, Echo echo)
    : speaker_(speaker), tables_(tables), echo_(std::move(echo)) {}

// A character outside the table, such as a space, becomes a blank and a silence.
void Keyer::SendChar(std::string_view keyChar, const Keying& keying) {
  const std::optional<int> entry = tables_.FindCode(keyChar);
  if (!entry) {
    echo_(" ");
    speaker_.Tone(0, BlankGapTicks(keying));
    return;
  }
  SendCode(*entry, *entry > kLastPlainEntry ? ProsignLabel(*entry) : keyChar, keying);
}

void Keyer::SendCode(int entry, std::string_view keyChar, const Keying& keying) {
  echo_(keyChar);
  KeyElements(entry, keying);
  CharacterGap(keying);
}

void Keyer::SendText(std::string_view text, const Keying& keying) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    SendChar(text.substr(i, 1), keying);
  }
}

// The pattern 13 at 2 ticks a dit asks for 2 on, 2 off, 6 on, 2 off.
void Keyer::KeyElements(int entry, const Keying& keying) {
  for (char digit : tables_.codePatterns(entry)) {
    // In double, where a dit times 1 or 3 is exact: a dah is three dits to
    // the last bit, so long keying never drifts from the dit's rhythm.
    const double elements = digit - '0';
    speaker_.Tone(keying.toneHz, static_cast<double>(keying.ditTicks) * elements);
    speaker_.Tone(0, keying.ditTicks);
  }
}

// Kept apart from the silence after the last element: FistSpeaker takes the first silence after a
// tone for a dit and the next for a gap.
void Keyer::CharacterGap(const Keying& keying) { speaker_.Tone(0, CharacterGapTicks(keying)); }

void SweepUp(Speaker& speaker) {
  for (int k = 1; k <= 9; ++k) {
    speaker.Tone(1000 * k, kSweepToneTicks);
    speaker.Tone(100 * k, kSweepToneTicks);
  }
}

void SweepDown(Speaker& speaker) {
  for (int k = 0; k <= 7; ++k) {
    speaker.Tone(9000 - 1000 * k, kSweepToneTicks);
    speaker.Tone(1500 - 100 * k, kSweepToneTicks);
  }
  speaker.Tone(700, kSweepToneTicks);
  speaker.Tone(1000, kSweepToneTicks);
}

}  // namespace tonelark
