// The audio callback's side of the sound: takes messages from the hand-off
// queue into the synthesiser and renders, publishing how far it has got.
// A real device calls Render from its callback or writer; an OfflineClock
// calls it from the program's own thread.
//
// A device written on demand renders only what the schedule already holds
// (Wanted), so that nothing is queued while the program waits and every
// later tone still lands on its keyed sample.
//
// The consumer side (Render, Wanted, Unsettled, TakeHush, TakeBack) is run
// by one caller at a time. A writer that runs it on one thread only says so
// (ConsumeOnOneThread), and a debug build then stops at a call from another.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "platform/audio/band_conditions.h"
#include "platform/audio/sample_position.h"
#include "platform/audio/sound_options.h"
#include "platform/audio/tone_queue.h"
#include "platform/audio/tone_synth.h"

namespace tonelark {

class ToneStream : public SamplePositionSource {
 public:
  // REQUIRES: rate_hz > 0. The tone at `options.amplitude`; with a band in
  // `options` (which need not outlive the stream) every sample rendered is
  // heard as through a receiver on it: only while the stream renders, so a
  // stream at rest costs nothing.
  explicit ToneStream(int rate_hz, const SoundOptions& options = {});

  // The producer end, for the program thread's scheduler.
  ToneQueue& queue() { return queue_; }

  // The callback's whole work: takes every waiting message the synthesiser
  // has room for, renders `count` samples into `out`. Never blocks or
  // allocates. One thread at a time; it is the queue's consumer.
  void Render(float* out, std::size_t count);

  // Consumer only. Takes waiting messages, then says how many of the next
  // samples (at most `room`) are settled: known from the schedule and more
  // than `holdback` before its end, so that a tone handed over later, which
  // starts at the schedule's end, never starts before what is written. With
  // `release` the rest goes too: the schedule to its end and the last
  // tone's fall. 0 when there is nothing (more) to render.
  std::size_t Wanted(std::size_t room, std::int64_t holdback, bool release);

  // Consumer only. Something is left that only a release renders.
  bool Unsettled() const;

  // Consumer only. Takes waiting messages; true once after a hush came
  // (ToneMessage::kHush): the writer should take back what it has queued
  // (TakeBack).
  bool TakeHush();

  // Consumer only. For a device that can overwrite what it has queued:
  // rewrites the last `count` samples rendered (at most kHistorySeconds'
  // worth) so that they fall from the first of them, with silence after,
  // and silences what was still to come. Returns how many were written to
  // `out`, which replace the device's last ones; 0, and nothing changed,
  // when `count` is shorter than a falling edge (the cut already falls
  // about as soon).
  std::size_t TakeBack(float* out, std::size_t count);

  // How much of the latest sound TakeBack can rewrite: more than the deep
  // buffer a writer on demand keeps.
  static constexpr double kHistorySeconds = 0.2;

  // Any thread.
  std::int64_t RenderedSamples() const override { return rendered_.load(std::memory_order_acquire); }
  int rate_hz() const override { return synth_.rate_hz(); }
  bool AwaitingSound() const override { return awaiting_.load(std::memory_order_acquire); }

  // From now on only the thread that next consumes may consume (checked in
  // debug builds).
  void ConsumeOnOneThread() { one_thread_ = true; }

  // The writer's say: it has rendered all it was given and waits for more.
  void SetAwaiting(bool awaiting) { awaiting_.store(awaiting, std::memory_order_release); }

 private:
  void TakeMessages();
  // Debug builds: the caller is the stream's one consumer thread.
  void CheckConsumer() const;

  ToneQueue queue_;
  ToneSynth synth_;
  std::unique_ptr<ConditionsStage> conditions_;  // nullptr: the clean tone
  std::atomic<std::int64_t> rendered_{0};
  std::atomic<bool> awaiting_{false};
  // The end of the schedule as far as the messages taken tell.
  std::int64_t known_until_ = 0;
  bool hush_ = false;
  // The latest samples rendered, in a ring indexed by position.
  std::vector<float> history_;
  bool one_thread_ = false;
  mutable std::atomic<std::thread::id> consumer_{};
};

}  // namespace tonelark
