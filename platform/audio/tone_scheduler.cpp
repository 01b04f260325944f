#include "platform/audio/tone_scheduler.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/tone_synth.h"

namespace tonelark {

namespace {

// A long wait sleeps at most this much at a time, so a sound card whose
// clock runs a little fast is never followed late by much.
constexpr double kLongestSleepSeconds = 0.1;

}  // namespace

ToneScheduler::ToneScheduler(Clock& clock, const SamplePositionSource& source, ToneQueue* queue,
                             ToneLeads leads)
    : clock_(clock),
      source_(source),
      queue_(queue),
      leads_(leads),
      rate_hz_(source.rate_hz()),
      lead_samples_(leads.lead_seconds * rate_hz_),
      start_lead_samples_(leads.start_lead_seconds * rate_hz_ +
                          static_cast<double>(ToneSynth::LeadSamples(source.rate_hz()))),
      cut_lead_samples_(leads.cut_lead_seconds * rate_hz_),
      position_(source.RenderedSamples()),
      last_source_(position_),
      last_move_seconds_(clock.Now()) {
  schedule_end_samples_ = static_cast<double>(position_);
  last_start_samples_ = schedule_end_samples_;
  sound_end_samples_ = schedule_end_samples_;
}

std::int64_t ToneScheduler::Position() {
  const std::int64_t source = source_.RenderedSamples();
  const double now = clock_.Now();
  if (source_.AwaitingSound()) {
    last_move_seconds_ = now;  // idle, not stalled
  }
  if (source != last_source_) {
    if (stalled_) {
      // The device runs again: carry on from where the Clock brought us.
      offset_ = position_ - source;
      stalled_ = false;
    }
    last_source_ = source;
    last_move_seconds_ = now;
  }
  std::int64_t position = source + offset_;
  const double still_seconds = now - last_move_seconds_ - leads_.stall_seconds;
  if (still_seconds > 0) {
    stalled_ = true;
    position += static_cast<std::int64_t>(std::floor(still_seconds * rate_hz_));
  }
  position_ = std::max(position_, position);
  return position_;
}

void ToneScheduler::WaitForPosition(double target) {
  for (;;) {
    const std::int64_t position = Position();
    if (static_cast<double>(position) >= target) {
      return;
    }
    // Most of a long wait in one sleep, the end in slices: the position moves
    // in callback-sized steps and the two clocks need not agree exactly.
    const double remaining = (target - static_cast<double>(position)) / rate_hz_;
    double step = leads_.slice_seconds;
    if (remaining > 2 * leads_.slice_seconds) {
      step = std::min(remaining - leads_.slice_seconds, kLongestSleepSeconds);
    }
    clock_.SleepUntil(clock_.Now() + step);
  }
}

void ToneScheduler::Play(int hz, double ticks) {
  if (ticks == 0) {
    Cut();
    return;
  }
  WaitForPosition(schedule_end_samples_ - lead_samples_);
  const double start = std::max(schedule_end_samples_, static_cast<double>(Position()) + start_lead_samples_);
  const double end = start + ticks * rate_hz_ / kTicksPerSecond;
  last_start_samples_ = start;
  schedule_end_samples_ = end;
  if (hz == 0) {
    // A device written on demand renders the silence only if it knows of it.
    Send(ToneMessage::HoldTo(std::llround(end) - offset_));
    return;
  }
  const std::int64_t first = std::llround(start);
  const std::int64_t last = std::llround(end);
  if (last > first) {
    Send(ToneMessage::Play(ToneSegment{first - offset_, last - offset_, hz,
                                       start - static_cast<double>(first), end - static_cast<double>(last)}));
    sound_end_samples_ = end;
  }
}

void ToneScheduler::Cut() {
  const double cut = std::max(last_start_samples_, static_cast<double>(Position()) + cut_lead_samples_);
  if (cut >= schedule_end_samples_) {
    return;  // everything scheduled has ended by then
  }
  schedule_end_samples_ = cut;
  // Sent even when no sound is cut, so that a silence held on ends here too.
  Send(ToneMessage::CutAt(std::llround(cut) - offset_));
  sound_end_samples_ = std::min(sound_end_samples_, cut);
}

void ToneScheduler::Hush() {
  const double cut = static_cast<double>(Position()) + cut_lead_samples_;
  schedule_end_samples_ = std::min(schedule_end_samples_, cut);
  last_start_samples_ = std::min(last_start_samples_, cut);
  sound_end_samples_ = std::min(sound_end_samples_, cut);
  Send(ToneMessage::HushAt(std::llround(cut) - offset_));
}

void ToneScheduler::Send(const ToneMessage& message) {
  if (queue_ == nullptr) {
    return;
  }
  while (!queue_->TryPush(message)) {
    Position();
    if (stalled_) {
      return;  // nobody takes messages any more
    }
    clock_.SleepUntil(clock_.Now() + leads_.slice_seconds);
  }
}

bool ToneScheduler::SoundFinished() {
  return Position() >= std::llround(sound_end_samples_) + ToneSynth::TailSamples(source_.rate_hz());
}

}  // namespace tonelark
