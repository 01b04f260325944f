// A scripted learner who listens: every millisecond of virtual time it reads
// what the simulated speaker has played and tells the test of each sign as
// its character gap begins, and of each tone at a given pitch, so the test
// can type an answer at a time it knows. It stops listening when it goes.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>

#include "engine/code_table.h"
#include "platform/sim/sim_pc.h"
#include "tests/support/morse_reader.h"

namespace tonelark {

class ListeningLearner {
 public:
  // `on_sign(sign, last_element_end_s)` for each Morse sign (blanks left
  // out); `on_tone(tone)` for each tone at `tone_hz` that is no sweep.
  ListeningLearner(SimClock& clock, const SimSpeaker& speaker, const CodeTables& tables,
                   std::function<void(const HeardSign&, double)> on_sign, int tone_hz = 0,
                   std::function<void(const ToneEvent&)> on_tone = {});
  ~ListeningLearner();
  ListeningLearner(const ListeningLearner&) = delete;
  ListeningLearner& operator=(const ListeningLearner&) = delete;

 private:
  struct State;
  static void Listen(const std::shared_ptr<State>& state);

  std::shared_ptr<State> state_;
};

}  // namespace tonelark
