/*
 * Follows the speaker's timeline by polling: each Listen feeds the tones added since the last pass
 * to the Morse reader, reports the new signs and books itself again 1 ms later. `seen` and `told`
 * mark how far it has got, so nothing is reported twice. The booked clock event shares the state,
 * so it can still run after the learner is gone.
 */
#include "tests/support/listening_learner.h"

#include <utility>
#include <vector>

namespace tonelark {

struct ListeningLearner::State {
  SimClock& clock;
  const SimSpeaker& speaker;
  MorseReader reader;
  std::function<void(const HeardSign&, double)> on_sign;
  int tone_hz;
  std::function<void(const ToneEvent&)> on_tone;
  std::size_t seen = 0;
  std::size_t told = 0;
  double last_element_end_s = 0;
  bool gone = false;
};

// The first pass runs here, so callbacks may come before the constructor returns, for tones
// already played.
ListeningLearner::ListeningLearner(SimClock& clock, const SimSpeaker& speaker, const CodeTables& tables,
                                   std::function<void(const HeardSign&, double)> on_sign, int tone_hz,
                                   std::function<void(const ToneEvent&)> on_tone)
    : state_(std::make_shared<State>(
          State{clock, speaker, MorseReader(tables), std::move(on_sign), tone_hz, std::move(on_tone)})) {
  Listen(state_);
}

// The event still booked finds the flag, books no other and lets go of the state.
ListeningLearner::~ListeningLearner() { state_->gone = true; }

void ListeningLearner::Listen(const std::shared_ptr<State>& state) {
  if (state->gone) {
    return;
  }
  const std::vector<ToneEvent>& timeline = state->speaker.timeline();
  for (; state->seen < timeline.size(); ++state->seen) {
    const ToneEvent& e = timeline[state->seen];
    if (IsSweepTone(e)) {
      continue;
    }
    if (state->on_tone && e.hz == state->tone_hz) {
      state->on_tone(e);
    }
    const std::size_t elements = state->reader.elements().size();
    state->reader.Feed(e);
    if (state->reader.elements().size() > elements) {
      state->last_element_end_s = state->reader.elements().back().end_s();
    }
  }
  for (; state->told < state->reader.signs().size(); ++state->told) {
    const HeardSign& sign = state->reader.signs()[state->told];
    if (sign.sign != ' ') {
      state->on_sign(sign, state->last_element_end_s);
    }
  }
  state->clock.At(state->clock.Now() + 0.001, [state] { Listen(state); });
}

}  // namespace tonelark
