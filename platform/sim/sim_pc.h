// The simulated PC that tests run the whole program on: a virtual clock that
// moves only when the program waits, a keyboard driven by a script, and a
// speaker that records its tone timeline instead of sounding. The Screen is
// the ordinary one; the disk is a real folder behind a fault-injecting Disk.
#pragma once

#include <algorithm>
#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pc.h"

namespace tonelark {

// Raised when virtual time passes the clock's limit: a test that forgot to
// stop an endless mode fails instead of hanging.
class SimTimeLimit : public std::runtime_error {
 public:
  SimTimeLimit() : std::runtime_error("simulated time limit reached") {}
};

class SimClock : public Clock {
 public:
  // Virtual time starts at zero at `start_of_day_seconds` past midnight.
  explicit SimClock(double start_of_day_seconds = 10 * 3600.0);

  double Now() const override { return now_; }
  double SecondsSinceMidnight() const override { return start_of_day_ + now_; }
  // Jumps to the deadline at once. Throws SimTimeLimit past the limit.
  void SleepUntil(double deadline) override;
  // Looks again after a millisecond at most, so a scripted key due at any
  // time ends a wait within a millisecond of it.
  void SleepUntilKeyOr(double deadline) override { SleepUntil(std::min(deadline, now_ + 0.001)); }

  void set_limit(double seconds) { limit_ = seconds; }

  // Runs `action` once, when virtual time first reaches `seconds` (for a
  // test to look at the screen at that moment).
  void At(double seconds, std::function<void()> action);

 private:
  struct Alarm {
    double due;
    std::function<void()> action;
  };

  double start_of_day_;
  double now_ = 0;
  double limit_ = 4 * 3600.0;
  std::vector<Alarm> alarms_;  // sorted by due time
};

// Scripted keys. A script is a text of keys: each byte is an ordinary key,
// except that a "\0" byte and the byte after it form one extended key (use
// the constants below). Three ways to press them:
// - Type: typed ahead, waiting in the buffer from now on;
// - TypeAt: typed when the virtual clock reaches a time;
// - Answer: typed one at a time, each when the program waits for a key.
class SimKeys : public Keys {
 public:
  explicit SimKeys(const Clock& clock) : clock_(clock) {}

  void Type(std::string_view script);
  void TypeAt(double seconds, std::string_view script);
  void Answer(std::string_view script);

  std::string Poll() override;
  bool KeyWaiting() override;
  // Releases the next answer; throws InputEnded when no key will ever come.
  void AwaitKey() override;

  // Keys not yet read, of every kind.
  std::size_t pending() const;

 private:
  struct TimedKey {
    double due;
    std::string key;
  };
  void ReleaseDueKeys();

  const Clock& clock_;
  std::deque<std::string> buffer_;
  std::vector<TimedKey> timed_;  // sorted by due time, stable
  std::deque<std::string> answers_;
};

// Splits a script into its keys.
std::vector<std::string> SplitKeys(std::string_view script);

// One tone as the speaker played it.
struct ToneEvent {
  double start_s;   // virtual time it started
  int hz;           // 0 for a silence
  double ticks;     // the length asked for
  double length_s;  // how long it lasted: ticks / 18.2, or less if cut off
  double end_s() const { return start_s + length_s; }
};

class SimSpeaker : public Speaker {
 public:
  explicit SimSpeaker(Clock& clock) : clock_(clock) {}

  // The simulated clock, whose time already is the sound's.
  Clock& clock() override { return clock_; }

  const std::vector<ToneEvent>& timeline() const { return timeline_; }
  void ClearTimeline() { timeline_.clear(); }

 protected:
  void Play(int hz, double ticks) override;

 private:
  Clock& clock_;
  std::vector<ToneEvent> timeline_;
  double end_of_sound_s_ = 0;
};

}  // namespace tonelark
