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

ToneScheduler::ToneScheduler(Clock& device_clock, const SamplePositionSource& source, ToneQueue* queue,
                             ToneLeads leads)
    : clock_(device_clock),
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
      last_move_seconds_(device_clock.Now()) {
  run_start_samples_ = static_cast<double>(position_);
  run_start_seconds_ = device_clock.Now();
  program_seconds_ = run_start_seconds_;
  schedule_end_samples_ = run_start_samples_;
  last_start_samples_ = schedule_end_samples_;
  sound_end_samples_ = schedule_end_samples_;
}

std::int64_t ToneScheduler::Position() {
  const std::int64_t source = source_.RenderedSamples();
  const double now = clock_.Now();
  const bool tones_ahead = schedule_end_samples_ > static_cast<double>(source + offset_);
  if (!source_.AwaitingSound() || !tones_ahead) {
    awaiting_ahead_since_ = now;
  }
  if (source_.AwaitingSound() && now - awaiting_ahead_since_ < leads_.longest_start_seconds) {
    last_move_seconds_ = now;  // idle, or starting, not stalled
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

bool ToneScheduler::WaitForPosition(double target, WaitKind kind) {
  for (;;) {
    const std::int64_t position = Position();
    if (static_cast<double>(position) >= target) {
      return true;
    }
    // Most of a long wait in one sleep, the end in slices: the position moves
    // in callback-sized steps and the two clocks need not agree exactly.
    const double remaining = (target - static_cast<double>(position)) / rate_hz_;
    double step = leads_.slice_seconds;
    if (remaining > 2 * leads_.slice_seconds) {
      step = std::min(remaining - leads_.slice_seconds, kLongestSleepSeconds);
    }
    const double until = clock_.Now() + step;
    if (kind == WaitKind::kPause) {
      clock_.SleepUntil(until);
      continue;
    }
    clock_.SleepUntilKeyOr(until);
    if (clock_.Now() < until) {
      return false;  // a key came
    }
  }
}

double ToneScheduler::ProgramNow() {
  const auto position = static_cast<double>(Position());
  if (position + start_lead_samples_ <= schedule_end_samples_) {
    // Sound in flight: the program's time is on the run, where the device
    // is, never the wall clock's, which a device that was held still or
    // fell behind has left; and never behind where a tone could start now.
    program_seconds_ = std::max(program_seconds_, RunTimeAt(position + start_lead_samples_));
  } else {
    program_seconds_ = std::max(program_seconds_, clock_.Now());
  }
  return program_seconds_;
}

void ToneScheduler::SetRunLength(const ExactTicks& length) {
  run_length_ = length;
  schedule_end_samples_ = run_start_samples_ + length.Samples(source_.rate_hz());
}

double ToneScheduler::RunTimeAt(double samples) const {
  return run_start_seconds_ + (samples - run_start_samples_) / rate_hz_;
}

void ToneScheduler::CutRunAt(double samples) {
  if (samples < run_start_samples_) {
    run_start_seconds_ = RunTimeAt(samples);
    run_start_samples_ = samples;
  }
  run_length_ = ExactTicks::FromTicks((samples - run_start_samples_) * kTicksPerSecond / rate_hz_);
  schedule_end_samples_ = samples;
}

void ToneScheduler::Play(int hz, double ticks) {
  if (ticks == 0) {
    Cut();
    return;
  }
  WaitForPosition(schedule_end_samples_ - lead_samples_);
  const double earliest = static_cast<double>(Position()) + start_lead_samples_;
  if (earliest > schedule_end_samples_) {
    // The schedule has run out: a new run, from the program's time now.
    run_start_seconds_ = std::max(ProgramNow(), RunTimeAt(earliest));
    run_start_samples_ = earliest;
    SetRunLength(ExactTicks());
  }
  const double start = schedule_end_samples_;
  program_seconds_ = std::max(program_seconds_, run_start_seconds_ + run_length_.Seconds());
  SetRunLength(run_length_ + ExactTicks::FromTicks(ticks));
  const double end = schedule_end_samples_;
  last_start_samples_ = start;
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

void ToneScheduler::WaitOnTimeline(double deadline, WaitKind kind) {
  if (!(deadline > ProgramNow())) {   // a NaN deadline has passed too
    clock_.SleepUntil(clock_.Now());  // the device clock still looks at the screen and the keys
    return;
  }
  // A wait for a key alone lets the sound play out and stop, so that the
  // key sounds at once; so does any wait once nothing is in flight.
  const bool in_flight = kind != WaitKind::kKey &&
                         static_cast<double>(Position()) + start_lead_samples_ <= schedule_end_samples_;
  if (!in_flight) {
    if (kind == WaitKind::kPause) {
      clock_.SleepUntil(deadline);
    } else {
      clock_.SleepUntilKeyOr(deadline);
    }
    return;
  }
  // The pause holds the schedule on, silent, to its end, so the device
  // plays it out as a keyed silence and the next tone starts right there.
  const double keyed_end = schedule_end_samples_;
  const double end_seconds = run_start_seconds_ + run_length_.Seconds();
  if (deadline > end_seconds) {
    SetRunLength(run_length_ + ExactTicks::FromTicks((deadline - end_seconds) * kTicksPerSecond));
    Send(ToneMessage::HoldTo(std::llround(schedule_end_samples_) - offset_));
  }
  const double target = run_start_samples_ + (deadline - run_start_seconds_) * rate_hz_;
  if (WaitForPosition(target - lead_samples_, kind)) {
    program_seconds_ = std::max(program_seconds_, deadline);
    return;
  }
  // A key ended the pause: it ends at the earliest sample that can still
  // change, where the tone the key asks for can start.
  const double cut = std::max(keyed_end, static_cast<double>(Position()) + cut_lead_samples_);
  if (cut < schedule_end_samples_) {
    CutRunAt(cut);
    Send(ToneMessage::CutAt(std::llround(cut) - offset_));
  }
  program_seconds_ = std::max(program_seconds_, std::min(deadline, RunTimeAt(cut)));
}

void ToneScheduler::Cut() {
  const double cut = std::max(last_start_samples_, static_cast<double>(Position()) + cut_lead_samples_);
  if (cut >= schedule_end_samples_) {
    return;  // everything scheduled has ended by then
  }
  CutRunAt(cut);
  // Sent even when no sound is cut, so that a silence held on ends here too.
  Send(ToneMessage::CutAt(std::llround(cut) - offset_));
  sound_end_samples_ = std::min(sound_end_samples_, cut);
}

void ToneScheduler::Hush() {
  const double cut = static_cast<double>(Position()) + cut_lead_samples_;
  if (cut < schedule_end_samples_) {
    CutRunAt(cut);
  }
  last_start_samples_ = std::min(last_start_samples_, cut);
  sound_end_samples_ = std::min(sound_end_samples_, cut);
  Send(ToneMessage::HushAt(std::llround(cut) - offset_));
}

void ToneScheduler::Send(const ToneMessage& message) {
  if (queue_ == nullptr) {
    return;
  }
  while (!queue_->TryPush(message)) {
    if (tell_) {
      tell_();
    }
    Position();
    if (stalled_) {
      return;  // nobody takes messages any more
    }
    clock_.SleepUntil(clock_.Now() + leads_.slice_seconds);
  }
  if (tell_) {
    tell_();
  }
}

bool ToneScheduler::SoundFinished() {
  return Position() >= std::llround(sound_end_samples_) + ToneSynth::TailSamples(source_.rate_hz());
}

}  // namespace tonelark
