/*
 * Paces counted passes against the clock and polls one timer event from them. BusyWait and
 * Calibrate share Pass, so the timer's handler runs inside whichever of the two is looping. Sleep
 * targets are computed from the start of the run, so a late wake-up does not add to later ones.
 */
#include "engine/busy_loop.h"

#include <cmath>

namespace tonelark {

namespace {

constexpr double kSliceSeconds = 0.001;

}  // namespace

void TimerEvent::Set(double interval_s, std::function<void()> handler, double now_s) {
  on_ = true;
  interval_s_ = interval_s;
  due_s_ = now_s + interval_s;
  handler_ = std::move(handler);
}

void TimerEvent::Poll(double now_s) {
  if (!on_ || now_s < due_s_) {
    return;
  }
  // Steps from the old due time, not from now, so late polls do not shift the schedule. One poll
  // runs the handler at most once.
  due_s_ += interval_s_;
  handler_();
}

BusyLoop::BusyLoop(Clock& clock, double passes_per_second)
    : clock_(clock),
      passes_per_second_(passes_per_second),
      passes_per_slice_(std::max<std::int64_t>(1, std::llround(passes_per_second * kSliceSeconds))) {}

void BusyLoop::Pass(double start_s, std::int64_t k, bool last) {
  if (last || k % passes_per_slice_ == 0) {
    clock_.SleepUntil(start_s + static_cast<double>(k) / passes_per_second_);
  }
  timer_.Poll(clock_.Now());
}

void BusyLoop::BusyWait(double n) {
  // Written as a negation so that NaN also returns here, before the cast to an integer.
  if (!(n >= 1)) {
    return;
  }
  const auto passes = static_cast<std::int64_t>(std::floor(std::min(n, 1e12)));
  const double start = clock_.Now();
  if (!timer_.on()) {
    // Nothing for the passes to poll: one sleep to the end of the schedule
    // takes exactly as long (the Clock keeps the terminal going meanwhile).
    clock_.SleepUntil(start + static_cast<double>(passes) / passes_per_second_);
    return;
  }
  for (std::int64_t k = 1; k <= passes; ++k) {
    Pass(start, k, k == passes);
  }
}

float BusyLoop::Calibrate() {
  calibration_count_ = 0;
  timer_.Set(
      kCalibrationSeconds,
      [this] {
        // Fires near pass 20,000, giving about 10,000 as the result. The pass number must be saved
        // before it is overwritten; the overwrite pushes it past the loop's bound, so counting
        // ends after this pass.
        timer_.Off();
        calibration_count_ = calibration_pass_;
        calibration_pass_ = kCalibrationPasses + 1;
      },
      clock_.Now());
  const double start = clock_.Now();
  for (calibration_pass_ = 1; calibration_pass_ <= kCalibrationPasses; ++calibration_pass_) {
    Pass(start, calibration_pass_, false);
  }
  return static_cast<float>(calibration_count_) / 2.0f;
}

}  // namespace tonelark
