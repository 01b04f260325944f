#include "platform/audio/tone_stream.h"

namespace tonelark {

ToneStream::ToneStream(int rate_hz) : synth_(rate_hz) {}

void ToneStream::Render(float* out, std::size_t count) {
  TakeMessages();
  synth_.Render(out, count);
  rendered_.store(synth_.position(), std::memory_order_release);
}

void ToneStream::TakeMessages() {
  while (const ToneMessage* message = queue_.Front()) {
    if (message->kind == ToneMessage::Kind::kCut) {
      synth_.Cut(message->cut_sample);
    } else if (!synth_.Add(message->segment)) {
      return;  // the synthesiser is full; the rest waits for the next callback
    }
    queue_.Pop();
  }
}

}  // namespace tonelark
