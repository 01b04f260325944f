// Ctrl-C, SIGTERM and SIGHUP for the subcommands, which have no terminal to
// restore: while a StopSignals lives they only set a flag, which the clock
// below turns into ProgramStop at the next wait, so whatever is under way is
// ended properly (the sound cut, a half-written file removed) before the
// program ends by the same signal.
#pragma once

#include <csignal>

#include "platform/pc.h"

namespace tonelark {

class StopSignals {
 public:
  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // The first stop signal caught, or 0.
  static int Pending();

  // Raises ProgramStop once a stop signal has come (once only, so the way
  // out may wait for the sound without being stopped again).
  static void ThrowIfPending();

 private:
  struct sigaction old_[3];
};

// Ends the process by `signal_number` with its default action, as a shell
// expects of a program stopped by it; returns only if that action does not
// end it.
void DieBy(int signal_number);

// Real time on the steady clock. Sleeps in short slices so that a stop
// signal ends a wait within a few milliseconds (ProgramStop).
class StoppableClock final : public Clock {
 public:
  StoppableClock();
  double Now() const override;
  double SecondsSinceMidnight() const override;
  void SleepUntil(double deadline) override;

 private:
  double start_;
};

}  // namespace tonelark
