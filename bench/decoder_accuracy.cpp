// How many characters the sending decoder reads right, per kind of fist, on
// the shared stream text keyed with ten seeds each. Prints a Markdown table
// for bench/RESULTS.md.
#include <cstdio>
#include <string>

#include "harness/keying_streams.h"
#include "sending/morse_decoder.h"

namespace {

using tonelark::FistStyle;

// Plays the presses into a fresh decoder in time order and joins the signs it read. There must be
// at least one press, since the last one's release is used below.
std::string Decode(const std::vector<tonelark::KeyPress>& presses, double start_wpm) {
  tonelark::MorseDecoder decoder(start_wpm);
  for (const tonelark::KeyPress& p : presses) {
    decoder.KeyDown(p.down_s);
    decoder.KeyUp(p.up_s);
  }
  // No further press comes to mark the end of the last character, so the decoder is told of a time
  // 10 s after the last release.
  decoder.Idle(presses.back().up_s + 10);
  std::string text;
  for (const tonelark::DecodedChar& c : decoder.chars()) {
    text += c.sign;
  }
  return text;
}

}  // namespace

int main() {
  // Style fields a row doesn't name keep FistStyle's defaults.
  const struct {
    const char* name;
    FistStyle style;
  } rows[] = {
      {"steady 10 wpm", {.wpm = 10}},
      {"steady 20 wpm", {.wpm = 20}},
      {"steady 35 wpm", {.wpm = 35}},
      {"jitter 10 %", {.wpm = 18, .jitter = 0.10}},
      {"jitter 15 %", {.wpm = 18, .jitter = 0.15}},
      {"jitter 25 %", {.wpm = 18, .jitter = 0.25}},
      {"ratio 2.5", {.wpm = 20, .ratio = 2.5}},
      {"ratio 3.5", {.wpm = 20, .ratio = 3.5}},
      {"20 to 10 wpm mid-text", {.wpm = 20, .jitter = 0.05, .speed_change_at = 80, .wpm_after = 10}},
      {"20 to 40 wpm mid-text", {.wpm = 20, .jitter = 0.05, .speed_change_at = 80, .wpm_after = 40}},
      {"heavy fist (dits x0.7, dahs x1.3)", {.wpm = 15, .jitter = 0.05, .dit_scale = 0.7, .dah_scale = 1.3}},
  };
  std::printf("| Fist | Characters right (10 seeds) | Worst seed |\n|---|---|---|\n");
  for (const auto& row : rows) {
    double sum = 0;
    double worst = 1;
    for (std::uint32_t seed = 1; seed <= 10; ++seed) {
      // The rows are const, so each run sets its seed in a copy.
      FistStyle style = row.style;
      style.seed = seed;
      // The decoder starts from the row's opening speed, so in the mid-text rows it isn't told of
      // the change.
      const double accuracy = tonelark::DecodeAccuracy(
          tonelark::kStreamText, Decode(tonelark::KeyedStream(tonelark::kStreamText, style), style.wpm));
      sum += accuracy;
      worst = std::min(worst, accuracy);
    }
    // The mean in percent is sum / 10 * 100, hence sum * 10: a sum of 9.5 prints 95.0 %. This
    // holds only for ten seeds, so it must change with the loop's count.
    std::printf("| %s | %.1f %% | %.1f %% |\n", row.name, sum * 10, worst * 100);
  }
  return 0;
}
