#include "engine/keyer.h"

namespace tonelark {

namespace {

constexpr float kSweepToneTicks = 0.12f;

}  // namespace

Keyer::Keyer(Speaker& speaker, const CodeTables& tables, const Settings& settings,
             const Timing& timing, Echo echo)
    : speaker_(speaker), tables_(tables), settings_(settings), timing_(timing), echo_(std::move(echo)) {}

void Keyer::SendChar(std::string& keyChar) {
  const std::optional<int> entry = tables_.FindCode(keyChar);
  if (!entry) {
    echo_(" ");
    CharacterGap();
    return;
  }
  if (*entry > kLastPlainEntry) {
    keyChar = std::string(ProsignLabel(*entry));
  }
  SendCode(*entry, keyChar);
}

void Keyer::SendCode(int entry, const std::string& keyChar) {
  echo_(keyChar);
  KeyElements(entry);
  CharacterGap();
}

void Keyer::SendText(std::string_view text, std::string& keyChar) {
  for (char ch : text) {
    keyChar = std::string(1, ch);
    SendChar(keyChar);
  }
}

void Keyer::KeyElements(int entry) {
  for (char digit : tables_.codePatterns(entry)) {
    const float elements = static_cast<float>(digit - '0');
    speaker_.Tone(settings_.toneHz, timing_.ditTicks * elements);
    speaker_.Tone(0, timing_.ditTicks);
  }
}

void Keyer::CharacterGap() {
  const float gap = timing_.ditTicks * timing_.spacingFactor * 3.0f * settings_.charGapFactor;
  speaker_.Tone(0, gap);
}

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
