#include "platform/audio/on_demand.h"

#include <algorithm>
#include <cmath>

namespace tonelark {

namespace {

// Beyond the rising edge's lead: room for the writer to have moved on
// between the scheduler reading the position and handing a tone over.
constexpr double kMarginSeconds = 0.00025;

}  // namespace

std::int64_t HoldbackSamples(int rate_hz) {
  return ToneSynth::LeadSamples(rate_hz) + std::llround(kMarginSeconds * rate_hz);
}

FillDecision DecideFill(const FillState& state) {
  const double depth =
      state.handovers_in_a_row >= kBackToBackForDeep ? kDeepBufferSeconds : kShallowBufferSeconds;
  FillDecision decision;
  decision.room_seconds = std::max(0.0, depth - state.queued_seconds);
  if (state.waiting) {
    decision.room_seconds = std::max(decision.room_seconds, kShallowBufferSeconds);
  }
  decision.release = state.queued_seconds <= kReleaseQueuedSeconds;
  return decision;
}

ToneLeads OnDemandLeads(int rate_hz) {
  ToneLeads leads;
  const double holdback_seconds = static_cast<double>(HoldbackSamples(rate_hz)) / rate_hz;
  const double margin_seconds =
      static_cast<double>(HoldbackSamples(rate_hz) - ToneSynth::LeadSamples(rate_hz)) / rate_hz;
  // The program hands its next tone over this far before the schedule's end
  // (in written samples), twice the release point below the writer's, so it
  // always comes before the writer gives up waiting for it.
  leads.lead_seconds = 0.060;
  // A tone starts no sooner than a holdback past the position (the
  // scheduler adds the synthesiser's lead to this margin): after idle its
  // rising edge begins just after the last sample written, and while
  // sending, when the writer may have come as close as a holdback to the
  // schedule's end, the next tone still starts right on that end.
  leads.start_lead_seconds = margin_seconds;
  leads.cut_lead_seconds = holdback_seconds + 0.002;
  return leads;
}

}  // namespace tonelark
