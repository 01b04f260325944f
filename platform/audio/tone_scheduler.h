// The program's side of the sound: a Speaker that turns tone requests into
// exactly timed segments for the audio callback.
//
// The schedule is a running time in samples kept as a double, never a sum of
// rounded pieces: tone k occupies [round(start_k), round(end_k)), and its
// edges carry what the rounding took off, so every tone is heard at its exact
// times however long the program keys.
// Program time is the rendered position plus a lead, so the callback always
// holds the next tone before it needs it and touching tones join gaplessly.
#pragma once

#include <cstdint>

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
};

// Used from the program thread only.
class ToneScheduler : public Speaker {
 public:
  // Every reference must outlive the scheduler. `queue` is its producer end;
  // nullptr keeps the timing and plays nothing.
  ToneScheduler(Clock& clock, const SamplePositionSource& source, ToneQueue* queue, ToneLeads leads = {});

  // Speaker semantics (see Speaker::Tone). ticks > 0 blocks, in
  // clock.SleepUntil only, until the previous tone has ended in program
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
  void WaitForPosition(double target);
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

  double schedule_end_samples_ = 0;  // end of the last tone or silence scheduled
  double last_start_samples_ = 0;    // start of the last tone or silence scheduled
  double sound_end_samples_ = 0;     // end of the last sounding tone handed over

  // Stall fallback. Scheduler position = source position + offset_ (0 unless
  // the source once stalled).
  std::int64_t position_ = 0;
  std::int64_t offset_ = 0;
  std::int64_t last_source_ = 0;
  double last_move_seconds_ = 0;
  bool stalled_ = false;
};

}  // namespace tonelark
