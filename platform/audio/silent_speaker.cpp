/*
 * Runs tones through the same scheduler as a sounding speaker, with a position counted from the
 * Clock.
 */
#include "platform/audio/sample_position.h"
#include "platform/audio/speakers.h"
#include "platform/audio/tone_scheduler.h"

namespace tonelark {

namespace {

class SilentSpeaker final : public Speaker {
 public:
  // Null in place of a tone queue: no stream here would take the messages.
  explicit SilentSpeaker(Clock& clock) : source_(clock), scheduler_(clock, source_, nullptr) {}

  Clock& clock() override { return scheduler_.clock(); }

 protected:
  void Play(int hz, double ticks) override { scheduler_.Play(hz, ticks); }

 private:
  // Must stay declared before the scheduler, which is built on it and destroyed first.
  ClockPositionSource source_;
  ToneScheduler scheduler_;
};

}  // namespace

std::unique_ptr<Speaker> MakeSilentSpeaker(Clock& clock) { return std::make_unique<SilentSpeaker>(clock); }

}  // namespace tonelark
