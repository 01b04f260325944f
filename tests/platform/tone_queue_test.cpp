/*
 * Checks the queue that carries tone messages from one producer thread to one consumer. The
 * consumer looks at the oldest message with Front(), which gives null when the queue is empty, and
 * releases it with Pop(); TryPush() refuses when the queue is full. Numbered messages expose loss
 * or reordering, first on one thread and then across two.
 */
#include "platform/audio/tone_queue.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>

namespace tonelark {
namespace {

ToneMessage Numbered(std::int64_t n) { return ToneMessage::Play(ToneSegment{n, n + 1, 700}); }

TEST(ToneQueueTest, KeepsOrderUpToCapacityAcrossWrapping) {
  ToneQueue queue;
  EXPECT_TRUE(queue.Empty());
  EXPECT_EQ(queue.Front(), nullptr);
  std::int64_t next_in = 0;
  std::int64_t next_out = 0;
  // Fill and half-drain over and over, so the ring wraps many times.
  for (int round = 0; round < 5; ++round) {
    while (queue.TryPush(Numbered(next_in))) {
      ++next_in;
    }
    ASSERT_EQ(next_in - next_out, static_cast<std::int64_t>(ToneQueue::kCapacity));
    // Taking one more than half leaves messages queued, so the next refill runs on past the end of
    // the ring.
    for (std::size_t i = 0; i < ToneQueue::kCapacity / 2 + 1; ++i) {
      const ToneMessage* front = queue.Front();
      ASSERT_NE(front, nullptr);
      ASSERT_EQ(front->segment.start_sample, next_out);
      ASSERT_EQ(queue.Front(), front) << "Front() must not take the message";
      queue.Pop();
      ++next_out;
    }
    EXPECT_FALSE(queue.Empty());
  }
  while (const ToneMessage* front = queue.Front()) {
    ASSERT_EQ(front->segment.start_sample, next_out++);
    queue.Pop();
  }
  EXPECT_EQ(next_out, next_in);
  EXPECT_TRUE(queue.Empty());
}

TEST(ToneQueueTest, CarriesBothKindsOfMessage) {
  ToneQueue queue;
  ASSERT_TRUE(queue.TryPush(ToneMessage::Play({10, 20, 440})));
  // The cut falls inside the queued segment, yet both come out unchanged: the queue does not apply
  // cuts itself.
  ASSERT_TRUE(queue.TryPush(ToneMessage::CutAt(15)));
  EXPECT_EQ(queue.Front()->kind, ToneMessage::Kind::kSegment);
  EXPECT_EQ(queue.Front()->segment, (ToneSegment{10, 20, 440}));
  queue.Pop();
  EXPECT_EQ(queue.Front()->kind, ToneMessage::Kind::kCut);
  EXPECT_EQ(queue.Front()->cut_sample, 15);
}

TEST(ToneQueueTest, OneProducerOneConsumerLoseNothing) {
  constexpr std::int64_t kMessages = 300000;
  ToneQueue queue;
  std::thread producer([&] {
    for (std::int64_t n = 0; n < kMessages; ++n) {
      while (!queue.TryPush(Numbered(n))) {
        std::this_thread::yield();
      }
    }
  });
  std::int64_t expected = 0;
  // Order is recorded in a flag because a failed ASSERT would return while the producer is still
  // joinable, and destroying such a thread ends the program.
  bool in_order = true;
  while (expected < kMessages) {
    const ToneMessage* front = queue.Front();
    if (front == nullptr) {
      std::this_thread::yield();
      continue;
    }
    // Read before Pop(), which frees the slot for the producer to overwrite. Checking both ends
    // also catches a half-written message.
    in_order =
        in_order && front->segment.start_sample == expected && front->segment.end_sample == expected + 1;
    queue.Pop();
    ++expected;
  }
  producer.join();
  EXPECT_TRUE(in_order);
  EXPECT_TRUE(queue.Empty());
}

}  // namespace
}  // namespace tonelark
