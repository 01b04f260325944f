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
// The unsettled rest (the schedule's last holdback, the last tone's fall)
// is released once no more than this is queued and nothing settled is left
// to write: more than a request, so the device asks once more before it runs
// dry, and half the scheduler's lead, so a program that sends on has handed
// its next tone over long before.
constexpr double kReleaseQueuedSeconds = 1.5 * kRequestSeconds;

// What a writer on demand knows when it fills the device.
struct FillState {
  int handovers_in_a_row = 0;  // messages handed over since the writer last went idle
  double queued_seconds = 0;   // written to the device and not yet played
  bool waiting = true;         // the writer is idle: nothing of the schedule is being played
};

struct FillDecision {
  double room_seconds = 0;  // how much more to write now, at most
  bool release = false;     // once nothing settled is left, write the unsettled rest
  bool operator==(const FillDecision&) const = default;
};

// The buffering policy both writers on demand follow: shallow while keys
// come one by one, deep once tones come back to back, at least the shallow
// depth for a tone after idle, and the release point.
FillDecision DecideFill(const FillState& state);

}  // namespace tonelark
