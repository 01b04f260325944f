#include "platform/audio/tone_stream.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>
#include <utility>

namespace tonelark {

namespace {

// A falling edge is rendered in pieces of this many samples at most.
constexpr std::int64_t kTailChunkSamples = 64;

}  // namespace

ToneStream::ToneStream(int rate_hz, const SoundOptions& options)
    : synth_(rate_hz, options.amplitude),
      history_(static_cast<std::size_t>(std::ceil(kHistorySeconds * rate_hz))) {
  if (options.band.Any()) {
    synth_.SetChirp(options.band.chirp_hz);
    conditions_ = std::make_unique<ConditionsStage>(rate_hz, options.band, options.amplitude);
  }
}

void ToneStream::CheckConsumer() const {
#ifndef NDEBUG
  if (!one_thread_) {
    return;
  }
  std::thread::id first;
  const std::thread::id me = std::this_thread::get_id();
  if (!consumer_.compare_exchange_strong(first, me)) {
    assert(first == me && "the tone queue has one consumer thread");
  }
#endif
}

void ToneStream::Render(float* out, std::size_t count) {
  CheckConsumer();
  TakeMessages();
  const std::int64_t from = synth_.position();
  synth_.Render(out, count);
  if (conditions_) {
    conditions_->Process(out, count, synth_.pitch_hz());
  }
  // Only the latest history_.size() samples can be taken back.
  const std::size_t kept = std::min(count, history_.size());
  for (std::size_t n = count - kept; n < count; ++n) {
    history_[static_cast<std::size_t>(from + static_cast<std::int64_t>(n)) % history_.size()] = out[n];
  }
  rendered_.store(synth_.position(), std::memory_order_release);
}

bool ToneStream::TakeHush() {
  CheckConsumer();
  TakeMessages();
  return std::exchange(hush_, false);
}

std::size_t ToneStream::TakeBack(float* out, std::size_t count) {
  CheckConsumer();
  const std::int64_t position = synth_.position();
  count = std::min({count, history_.size(), static_cast<std::size_t>(position)});
  // A cut's fall is as long as the longest tail.
  const auto edge = static_cast<std::size_t>(ToneSynth::TailSamples(synth_.rate_hz()));
  if (count < edge) {
    return 0;
  }
  const std::int64_t from = position - static_cast<std::int64_t>(count);
  for (std::size_t n = 0; n < count; ++n) {
    out[n] = n < edge
                 ? history_[static_cast<std::size_t>(from + static_cast<std::int64_t>(n)) % history_.size()]
                 : 0.0f;
  }
  synth_.FallFrom(out, edge);
  synth_.Silence();
  known_until_ = position;
  return count;
}

std::size_t ToneStream::Wanted(std::size_t room, std::int64_t holdback, bool release) {
  CheckConsumer();
  TakeMessages();
  const std::int64_t position = synth_.position();
  std::int64_t wanted = known_until_ - holdback - position;
  if (release) {
    wanted = known_until_ - position;
    if (wanted <= 0 && !synth_.Idle()) {
      wanted = kTailChunkSamples;
    }
  }
  const std::int64_t most = room > static_cast<std::size_t>(std::numeric_limits<std::int64_t>::max())
                                ? std::numeric_limits<std::int64_t>::max()
                                : static_cast<std::int64_t>(room);
  return static_cast<std::size_t>(std::clamp<std::int64_t>(wanted, 0, most));
}

bool ToneStream::Unsettled() const {
  CheckConsumer();
  return synth_.position() < known_until_ || !synth_.Idle();
}

void ToneStream::TakeMessages() {
  while (const ToneMessage* message = queue_.Front()) {
    switch (message->kind) {
      case ToneMessage::Kind::kHush:
        hush_ = true;
        [[fallthrough]];
      case ToneMessage::Kind::kCut:
        synth_.Cut(message->cut_sample);
        known_until_ = std::max(synth_.position(), std::min(known_until_, message->cut_sample));
        break;
      case ToneMessage::Kind::kHold:
        // The latest message always ends the schedule; one that ends
        // sooner than an earlier one comes after a stalled device, when the
        // scheduler has moved on by the clock.
        known_until_ = message->cut_sample;
        break;
      case ToneMessage::Kind::kSegment:
        if (!synth_.Add(message->segment)) {
          return;  // the synthesiser is full; the rest waits for the next callback
        }
        known_until_ = message->segment.end_sample;
        break;
    }
    queue_.Pop();
  }
}

}  // namespace tonelark
