// The program's side of the sound: a Speaker that turns tone requests into
// exactly timed segments for the audio callback, and the clock that keeps
// the program on the sound's timeline.
//
// A run of tones is kept exactly (ExactTicks): tone k occupies
// [round(start_k), round(end_k)) samples, its edges carry what the rounding
// took off, and every start is worked out from the exact sum of the lengths
// before it, so every tone is heard at its exact times however long the
// program keys.
//
// Program time is where the program stands on that run: the start of the
// tone it handed over last, or the end of its last pause, not the wall
// clock's (which a device held still at its start has left behind). It
// runs ahead of the rendered position by up to a lead, so the callback always holds the
// next tone before it needs it and touching tones join gaplessly. A pause
// that begins while sound is in flight holds the schedule on in silence to
// its end, so the device keeps running and the tone after it starts exactly
// where the pause ends; with nothing in flight the program's time is the
// Clock's.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/audio/exact_ticks.h"
#include "platform/audio/sample_position.h"
#include "platform/audio/tone_queue.h"
#include "platform/pc.h"

namespace tonelark {

struct ToneLeads {
  // How far program time runs ahead of the rendered position. More than a
  // callback's chunk plus an edge, so a successor is always there in time.
  double lead_seconds = 0.030;
  // A tone after idle starts this far past the rendered position, plus the
  // synthesiser's lead (ToneSynth::LeadSamples: its rising edge begins half
  // an edge before the start): at least one chunk, so the callback gets it
  // before the first sample of its edge.
  double start_lead_seconds = 0.012;
  // A cut falls from at least this far past the rendered position: at least
  // one chunk, so the callback gets it before the sample it names.
  double cut_lead_seconds = 0.012;
  // Waits re-check the position at about this interval near their end.
  double slice_seconds = 0.001;
  // A position that stands still this long (Clock time) means the device has
  // stopped; the schedule then follows the Clock so the program never hangs.
  double stall_seconds = 0.5;
  // A device that says it waits (SamplePositionSource::AwaitingSound) while
  // tones are scheduled ahead is believed this long at most, then counts as
  // stalled too: a new stream that a sound server holds still for a second
  // or two is waited for, one that never starts does not hang the program.
  double longest_start_seconds = 4.0;
};

// Used from the program thread only.
class ToneScheduler : public Speaker {
 public:
  // Every reference must outlive the scheduler. `device_clock` is the wall
  // clock the scheduler sleeps on; the program keeps its time by clock().
  // `queue` is the producer end; nullptr keeps the timing and plays nothing.
  ToneScheduler(Clock& device_clock, const SamplePositionSource& source, ToneQueue* queue,
                ToneLeads leads = {});

  // Speaker semantics (see Speaker::Tone). ticks > 0 blocks, in the device
  // clock's SleepUntil only, until the previous tone has ended in program
  // time, then schedules this one and returns. ticks == 0 never blocks
  // unless the queue is full: the sound stops at the earliest sample that
  // can still be changed, but no earlier than the start of the tone last
  // scheduled (which the program has already seen begin), and anything
  // scheduled after that is dropped.
  void Play(int hz, double ticks) override;

  // A cut at the earliest sample that can still be changed, the start of
  // the tone last scheduled notwithstanding, sent as a hush so that a device
  // with sound queued cuts that too. Never blocks unless the queue is full.
  void Hush() override;

  // The program's clock: see Speaker::clock.
  Clock& clock() override { return timeline_; }

  // Runs on the program thread after every message handed over, for a
  // writer that must be told (woken, or asked to take it in).
  void OnHandover(std::function<void()> tell) { tell_ = std::move(tell); }

  // Every tone handed over has been played out, its falling edge included.
  // Not the same as the queue being empty, which only means the callback
  // has taken them. Does not block.
  bool SoundFinished();

  // The exact end of the schedule, in samples of the scheduler's position.
  double schedule_end_samples() const { return schedule_end_samples_; }

  // The rendered position as the schedule counts it: the source's, or, while
  // the source stands still, the Clock's. Never goes back. Does not block.
  std::int64_t Position();

 private:
  enum class WaitKind { kPause, kPauseOrKey, kKey };

  class Timeline final : public Clock {
   public:
    explicit Timeline(ToneScheduler& scheduler) : scheduler_(scheduler) {}
    double Now() const override { return scheduler_.ProgramNow(); }
    double SecondsSinceMidnight() const override { return scheduler_.clock_.SecondsSinceMidnight(); }
    void SleepUntil(double deadline) override { scheduler_.WaitOnTimeline(deadline, WaitKind::kPause); }
    void SleepUntilKeyOr(double deadline) override {
      scheduler_.WaitOnTimeline(deadline, WaitKind::kPauseOrKey);
    }
    void AwaitKeyUntil(double deadline) override { scheduler_.WaitOnTimeline(deadline, WaitKind::kKey); }

   private:
    ToneScheduler& scheduler_;
  };

  // The program's time: on the run while sound is in flight, else the
  // device clock's. Never goes back.
  double ProgramNow();
  void WaitOnTimeline(double deadline, WaitKind kind);
  // Sleeps until the position reaches `target`; false when a key ended a
  // wait of kind kPauseOrKey first.
  bool WaitForPosition(double target, WaitKind kind = WaitKind::kPause);
  // The run as it stands: its end in samples and in program time.
  void SetRunLength(const ExactTicks& length);
  double RunTimeAt(double samples) const;
  // Shortens the run to end at `samples` (no later than its end).
  void CutRunAt(double samples);
  void Cut();
  void Send(const ToneMessage& message);

  Clock& clock_;
  const SamplePositionSource& source_;
  ToneQueue* queue_;
  ToneLeads leads_;
  double rate_hz_;
  double lead_samples_;
  double start_lead_samples_;
  double cut_lead_samples_;
  Timeline timeline_{*this};
  std::function<void()> tell_;

  // The run of tones the schedule now holds: where it began, in samples and
  // in program time, and its exact length, tones and held pauses.
  double run_start_samples_ = 0;
  double run_start_seconds_ = 0;
  ExactTicks run_length_;
  double program_seconds_ = 0;  // the program's time, as far as the run has taken it

  double schedule_end_samples_ = 0;  // end of the last tone or silence scheduled
  double last_start_samples_ = 0;    // start of the last tone or silence scheduled
  double sound_end_samples_ = 0;     // end of the last sounding tone handed over

  // Stall fallback. Scheduler position = source position + offset_ (0 unless
  // the source once stalled).
  std::int64_t position_ = 0;
  std::int64_t offset_ = 0;
  std::int64_t last_source_ = 0;
  double last_move_seconds_ = 0;
  double awaiting_ahead_since_ = 0;  // Clock time the source began to wait with tones ahead
  bool stalled_ = false;
};

}  // namespace tonelark
