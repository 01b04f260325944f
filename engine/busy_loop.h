// The counting loop behind the busy-wait pauses, and its calibration.
//
// One pass polls the pending timer event and keeps to a fixed pace on the
// Clock (10,000 passes a second against an absolute schedule, sleeping about
// every millisecond), so a pause of n passes lasts n / 10,000 seconds on any
// machine, the calibration honestly measures about 10,000, and a waiting
// program uses almost no processor time. The calibration and the pauses do
// the same work per pass, as they must for the measured rate to mean
// anything.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/pc.h"

namespace tonelark {

// "Every n seconds a handler runs between two steps of the main flow, until
// switched off." The steps that look are the passes of the counting loop.
class TimerEvent {
 public:
  void Set(double interval_s, std::function<void()> handler, double now_s);
  void Off() { on_ = false; }
  bool on() const { return on_; }
  // Runs the handler if it is due.
  void Poll(double now_s);

 private:
  bool on_ = false;
  double interval_s_ = 0;
  double due_s_ = 0;
  std::function<void()> handler_;
};

class BusyLoop {
 public:
  static constexpr double kPassesPerSecond = 10000;
  static constexpr std::int64_t kCalibrationPasses = 99999;
  static constexpr double kCalibrationSeconds = 2;

  explicit BusyLoop(Clock& clock, double passes_per_second = kPassesPerSecond);

  // n passes; a bound below 1 means none, a fraction is dropped. Blocks for
  // about n / passes_per_second seconds.
  void BusyWait(double n);

  // Counts up to 99,999 passes while a 2-second timer event runs; its
  // handler stops the count. Returns the count / 2, or 0 when the count
  // ended before the timer fired (the timer then stays on and still fires
  // once, later, changing nothing that the caller keeps). Blocks about 2 s.
  float Calibrate();

  TimerEvent& timer() { return timer_; }

 private:
  // Pass k (from 1) of a run that began at `start_s`.
  void Pass(double start_s, std::int64_t k, bool last);

  Clock& clock_;
  double passes_per_second_;
  std::int64_t passes_per_slice_;
  TimerEvent timer_;
  // The calibration's loop variable and count, which its timer handler sets.
  std::int64_t calibration_pass_ = 0;
  std::int64_t calibration_count_ = 0;
};

}  // namespace tonelark
