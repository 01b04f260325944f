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

// Unsettled samples (the schedule's last holdback, the last tone's fall) are
// written this long after the writer has run out of settled ones, unless a
// message comes first. A program that sends on is woken well before that
// (its lead is far longer than the holdback), so only one that has nothing
// more to say waits this out; it is shorter than the buffer, so the device
// never runs dry first.
constexpr double kReleaseSeconds = 0.004;

// The device's buffer: short while keys are keyed one by one, deep once
// tones come back to back (a text, a generator), where a dropout matters
// and latency does not.
constexpr double kShallowBufferSeconds = 0.010;
constexpr double kDeepBufferSeconds = 0.150;
// Handovers in a row, with the sound still running, that make a run deep.
constexpr int kBackToBackForDeep = 1000000;

}  // namespace tonelark
