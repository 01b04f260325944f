/*
 * Moves time only through SleepUntil, and each move renders the chunks now due on the caller's own
 * thread.
 */
#include "platform/audio/offline_clock.h"

#include <algorithm>

namespace tonelark {

OfflineClock::OfflineClock(ToneStream& stream, std::vector<std::size_t> chunk_sizes, Sink sink)
    : stream_(stream), chunk_sizes_(std::move(chunk_sizes)), sink_(std::move(sink)) {
  buffer_.resize(*std::max_element(chunk_sizes_.begin(), chunk_sizes_.end()));
  RenderDueChunks();
}

void OfflineClock::SleepUntil(double deadline) {
  // A deadline already past leaves the time unchanged.
  now_ = std::max(now_, deadline);
  RenderDueChunks();
}

void OfflineClock::RenderDueChunks() {
  const double rate = stream_.rate_hz();
  for (;;) {
    const std::int64_t first = stream_.RenderedSamples();
    // With a fresh stream at 48000 Hz and 480-sample chunks, time 0 renders samples 0 to 479 and
    // the next chunk waits until 0.01 s.
    if (static_cast<double>(first) > now_ * rate) {
      return;
    }
    const std::size_t count = chunk_sizes_[next_chunk_];
    next_chunk_ = (next_chunk_ + 1) % chunk_sizes_.size();
    stream_.Render(buffer_.data(), count);
    if (sink_) {
      sink_(first, buffer_.data(), count);
    }
  }
}

}  // namespace tonelark
