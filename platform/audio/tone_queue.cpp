/*
 * Passes messages through a ring indexed by two growing counts, each stored by one side only.
 */
#include "platform/audio/tone_queue.h"

namespace tonelark {

bool ToneQueue::TryPush(const ToneMessage& message) {
  const std::uint64_t pushed = pushed_.load(std::memory_order_relaxed);
  if (pushed - popped_.load(std::memory_order_acquire) == kCapacity) {
    return false;
  }
  ring_[pushed % kCapacity] = message;
  // Stored after the slot is filled, so a consumer that sees the new count also sees the message.
  pushed_.store(pushed + 1, std::memory_order_release);
  return true;
}

const ToneMessage* ToneQueue::Front() {
  const std::uint64_t popped = popped_.load(std::memory_order_relaxed);
  if (pushed_.load(std::memory_order_acquire) == popped) {
    return nullptr;
  }
  return &ring_[popped % kCapacity];
}

void ToneQueue::Pop() {
  // Frees the slot for the producer to overwrite, so Front()'s pointer must no longer be used.
  popped_.store(popped_.load(std::memory_order_relaxed) + 1, std::memory_order_release);
}

bool ToneQueue::Empty() const {
  return pushed_.load(std::memory_order_acquire) == popped_.load(std::memory_order_acquire);
}

}  // namespace tonelark
