// The audio callback's side of the sound: takes messages from the hand-off
// queue into the synthesiser and renders, publishing how far it has got.
// A real device calls Render from its callback; an OfflineClock calls it
// from the program's own thread.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "platform/audio/sample_position.h"
#include "platform/audio/tone_queue.h"
#include "platform/audio/tone_synth.h"

namespace tonelark {

class ToneStream : public SamplePositionSource {
 public:
  // REQUIRES: rate_hz > 0.
  explicit ToneStream(int rate_hz);

  // The producer end, for the program thread's scheduler.
  ToneQueue& queue() { return queue_; }

  // The callback's whole work: takes every waiting message the synthesiser
  // has room for, renders `count` samples into `out`. Never blocks or
  // allocates. One thread at a time; it is the queue's consumer.
  void Render(float* out, std::size_t count);

  // Any thread.
  std::int64_t RenderedSamples() const override { return rendered_.load(std::memory_order_acquire); }
  int rate_hz() const override { return synth_.rate_hz(); }

 private:
  void TakeMessages();

  ToneQueue queue_;
  ToneSynth synth_;
  std::atomic<std::int64_t> rendered_{0};
};

}  // namespace tonelark
