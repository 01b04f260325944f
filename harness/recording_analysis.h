// Reads keyed Morse back out of a recording of the sound card's output, and
// compares it with what the Keyer was asked to send: every tone's pitch and
// length and every silence's length, to a fraction of a millisecond. The
// recording's start is not aligned with the keying, so only lengths are
// compared, never absolute times.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/code_table.h"

namespace tonelark {

// One tone as heard. Its edges are where the envelope crosses half of the
// recording's steady level: the synthesiser centres its edges on the keyed
// instants, so these are the tone's keyed start and end.
struct HeardTone {
  double rise_s = 0;  // seconds from the recording's first sample
  double fall_s = 0;
  double hz = 0;       // from the zero crossings between the edges
  bool steady = true;  // the level holds between the edges: no dropout, no click
};

// A raw recording: mono float32 samples in the machine's byte order, as the
// recorder writes them. Empty when the file is missing or shorter than one.
std::vector<float> ReadRawSamples(const char* path);

// Every tone in a mono recording of `rate_hz` samples a second, whose pitch
// is near `tone_hz` (which sets the envelope's smoothing: one period). An
// empty list for a silent recording. REQUIRES: rate_hz > 0, tone_hz > 0.
std::vector<HeardTone> FindTones(std::span<const float> samples, int rate_hz, double tone_hz);

// One element as keyed: its tone, then the silence up to the next element.
struct KeyedElement {
  double tone_s = 0;
  double silence_s = 0;
};

// The elements the Keyer sends for `text` with a dit of `dit_s` at normal
// spacing: a dit 1, a dah 3, a silence of 1 after each element, 3 more after
// each character, and 3 more for each blank (or any character the table
// lacks). Nothing for blanks before the first element.
std::vector<KeyedElement> KeyedElements(std::string_view text, const CodeTables& tables, double dit_s);

struct SoundTolerance {
  double length_s = 0.0002;  // any tone, any silence, and first edge to last
  double pitch_hz = 2;
};

struct SoundReport {
  std::vector<std::string> faults;  // what does not match; empty when all does
  int tones_heard = 0;
  double worst_tone_error_s = 0;     // largest |heard - keyed| tone length
  double worst_silence_error_s = 0;  // likewise for the silences between tones
  double total_error_s = 0;          // first rise to last fall, heard - keyed
  double lowest_hz = 0;
  double highest_hz = 0;
  bool ok() const { return faults.empty(); }
};

// Compares heard with keyed: each tone's length between its half-level
// crossings, each silence's between the crossings around it. `edge_s` is how
// much shorter than keyed a sender's tones are heard (and its silences
// longer): 0 for this program, whose edges are centred on the keyed
// instants; one edge for a sender whose edges lie inside its tones.
SoundReport CompareWithKeyed(const std::vector<HeardTone>& heard, const std::vector<KeyedElement>& keyed,
                             double edge_s, double tone_hz, SoundTolerance tolerance = {});

}  // namespace tonelark
