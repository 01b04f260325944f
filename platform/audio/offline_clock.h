// A Clock whose time is the sound's own: waiting renders the stream, chunk by
// chunk, as a device would ask for it, and hands every chunk to a sink. The
// program thread and the "callback" then take turns in a fixed order, so
// keyed sound can be rendered faster than real time and checked sample by
// sample (tests, benchmarks, writing sound to a file).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/audio/tone_stream.h"
#include "platform/pc.h"

namespace tonelark {

class OfflineClock : public Clock {
 public:
  // Gets each rendered chunk: the number of its first sample, its samples.
  using Sink = std::function<void(std::int64_t first_sample, const float* samples, std::size_t count)>;

  // The chunk sizes are taken in turn, over and over. The chunk that starts
  // at sample P is rendered when the time reaches P / rate, so at any time
  // the rendered position is at most one chunk ahead of it. The first chunk
  // is rendered at once. `stream` must outlive the clock.
  // REQUIRES: chunk_sizes is not empty and holds no 0.
  OfflineClock(ToneStream& stream, std::vector<std::size_t> chunk_sizes, Sink sink);

  double Now() const override { return now_; }
  double SecondsSinceMidnight() const override { return 12 * 3600.0 + now_; }
  // Moves the time to the deadline at once, rendering every chunk due by then.
  void SleepUntil(double deadline) override;

 private:
  void RenderDueChunks();

  ToneStream& stream_;
  std::vector<std::size_t> chunk_sizes_;
  Sink sink_;
  std::vector<float> buffer_;
  std::size_t next_chunk_ = 0;
  double now_ = 0;
};

}  // namespace tonelark
