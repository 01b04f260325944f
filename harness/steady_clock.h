// Real time on the steady clock, for the programs that drive the real
// Speaker outside the trainer (the sound test's keyer, the start-up bench).
#pragma once

#include <chrono>
#include <ctime>
#include <thread>

#include "platform/pc.h"

namespace tonelark {

class SteadyClock final : public Clock {
 public:
  double Now() const override {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  }
  double SecondsSinceMidnight() const override {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec;
  }
  void SleepUntil(double deadline) override {
    std::this_thread::sleep_until(start_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                               std::chrono::duration<double>(deadline)));
  }

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace tonelark
