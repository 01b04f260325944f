/*
 * Turns stop signals into an exception at points where the program can unwind. The handler merely
 * records the signal in g_pending; ThrowIfPending, called before each slice of a StoppableClock
 * wait, raises it as ProgramStop. DieBy is the last step, after the cleanup.
 */
#include "cli/stop_signals.h"

#include <time.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <ctime>

namespace tonelark {

namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr double kSliceSeconds = 0.005;

volatile std::sig_atomic_t g_pending = 0;
std::atomic<bool> g_thrown{false};

extern "C" void NoteStop(int signal_number) {
  // The first signal is kept, so a later one does not change which signal ends the process.
  if (g_pending == 0) {
    g_pending = signal_number;
  }
}

double SteadySeconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

}  // namespace

StopSignals::StopSignals() {
  struct sigaction action {};
  action.sa_handler = NoteStop;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no restart: a blocked read returns, and sees the stop
  for (int i = 0; i < 3; ++i) {
    sigaction(kStopSignals[i], &action, &old_[i]);
  }
}

StopSignals::~StopSignals() {
  for (int i = 0; i < 3; ++i) {
    sigaction(kStopSignals[i], &old_[i], nullptr);
  }
}

int StopSignals::Pending() { return g_pending; }

void StopSignals::ThrowIfPending() {
  // g_thrown is not reset, so one exception is raised per process and waits during the cleanup run
  // to their deadline.
  if (g_pending != 0 && !g_thrown.exchange(true)) {
    throw ProgramStop(g_pending);
  }
}

void DieBy(int signal_number) {
  std::signal(signal_number, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal_number);
  // Were the signal blocked, raise would leave it pending and return without ending the process.
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  std::raise(signal_number);
}

StoppableClock::StoppableClock() : start_(SteadySeconds()) {}

double StoppableClock::Now() const { return SteadySeconds() - start_; }

double StoppableClock::SecondsSinceMidnight() const {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec;
}

void StoppableClock::SleepUntil(double deadline) {
  for (;;) {
    StopSignals::ThrowIfPending();
    const double left = deadline - Now();
    if (left <= 0) {
      return;
    }
    // A wait of 12 ms is slept as 5, 5 and 2 ms. The time left is measured afresh each round, so a
    // sleep cut short by a signal does no harm.
    const double slice = std::min(left, kSliceSeconds);
    timespec pause{};
    pause.tv_sec = static_cast<time_t>(slice);
    pause.tv_nsec = static_cast<long>((slice - std::floor(slice)) * 1e9);
    nanosleep(&pause, nullptr);
  }
}

}  // namespace tonelark
