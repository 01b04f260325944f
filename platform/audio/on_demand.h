// What the speakers written on demand share: how far they hold back from
// the end of the schedule, the leads their scheduler runs with, and the two
// buffer depths (a key sounds at once; a text never drops out).
#pragma once

#include <cstdint>

#include "platform/audio/tone_scheduler.h"
#include "platform/audio/tone_synth.h"

namespace tonelark {

// Samples kept unwritten before the schedule's end, so that a tone handed
// over next can still begin its rising edge where it must.
std::int64_t HoldbackSamples(int rate_hz);

// Leads for a scheduler whose position is the writer's: a tone after idle
// starts at the holdback, so it is written the moment it is asked for.
ToneLeads OnDemandLeads(int rate_hz);

// ALSA's writer: unsettled samples (the schedule's last holdback, the last
// tone's fall) are written this long after it has run out of settled ones,
// unless a message comes first. A program that sends on hands its next tone
// over well before that (its lead is far longer than the holdback), and it
// is shorter than the device's buffer, so the device never runs dry first.
constexpr double kReleaseSeconds = 0.004;

// How far ahead of the sound the writer fills the device: not far while keys
// come one by one (a cut then falls soon, and the screen keeps up with the
// sound), far once tones come back to back (a text, a generator), where a
// dropout matters and latency does not. A tone after idle is heard as soon
// either way: nothing stands before it. The shallow depth must exceed
// kRequestSeconds, the piece in which the device asks for more.
constexpr double kShallowBufferSeconds = 0.050;
constexpr double kDeepBufferSeconds = 0.150;
// Handovers in a row, with the sound still running, that make a run deep:
// a few characters in.
constexpr int kBackToBackForDeep = 12;
// The piece in which the device asks for samples: one wake-up of the writer
// per piece while sound runs.
constexpr double kRequestSeconds = 0.020;

}  // namespace tonelark
