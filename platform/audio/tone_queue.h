// The hand-off from the program thread to the audio callback: a fixed ring
// of messages for exactly one producer and one consumer, lock-free, so the
// callback never waits for the program nor allocates.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "platform/audio/tone_synth.h"

namespace tonelark {

struct ToneMessage {
  enum class Kind : std::uint8_t {
    kSegment,  // play `segment`
    kCut,      // stop all sound at `cut_sample`
    kHold,     // the schedule runs on, silent, to `cut_sample`
    kHush,     // a cut at `cut_sample` that the device also makes in what it has queued
  };
  Kind kind = Kind::kSegment;
  ToneSegment segment;
  std::int64_t cut_sample = 0;  // of a cut or a hold

  static ToneMessage Play(const ToneSegment& segment) { return {Kind::kSegment, segment, 0}; }
  static ToneMessage CutAt(std::int64_t sample) { return {Kind::kCut, {}, sample}; }
  static ToneMessage HoldTo(std::int64_t sample) { return {Kind::kHold, {}, sample}; }
  static ToneMessage HushAt(std::int64_t sample) { return {Kind::kHush, {}, sample}; }
};

// Empty() only says the callback has taken every message; the last tone may
// still be sounding. Whether it has finished is the scheduler's to say
// (ToneScheduler::SoundFinished).
class ToneQueue {
 public:
  static constexpr std::size_t kCapacity = 256;

  // Producer only. Does not block: false, and nothing queued, when full.
  bool TryPush(const ToneMessage& message);

  // Consumer only. Does not block: the oldest message, or nullptr when
  // empty. It stays valid, and stays at the front, until Pop().
  const ToneMessage* Front();

  // Consumer only. Does not block. REQUIRES: Front() returned a message.
  void Pop();

  // Either side. Does not block; a snapshot that the other side may change.
  bool Empty() const;

 private:
  std::array<ToneMessage, kCapacity> ring_{};
  // Counts of messages ever pushed and popped; their difference is the fill.
  // On separate cache lines so the two threads do not contend.
  alignas(64) std::atomic<std::uint64_t> pushed_{0};
  alignas(64) std::atomic<std::uint64_t> popped_{0};
};

}  // namespace tonelark
