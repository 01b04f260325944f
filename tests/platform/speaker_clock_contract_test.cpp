// What every Speaker and every Clock promise, run over each one the program
// and its tests use: the simulated PC's, the silent speaker the program
// falls back on, the scheduler on the sound's own clock that `tonelark
// render` keys through, and the real clock of the command line. A fake that
// parts from the real thing here would let its tests pass on behaviour the
// program never meets. Lengths are worked by hand: 18.2 ticks are a second.
#include <gtest/gtest.h>

#include <memory>

#include "cli/stop_signals.h"
#include "platform/audio/offline_clock.h"
#include "platform/audio/speakers.h"
#include "platform/audio/tone_scheduler.h"
#include "platform/audio/tone_stream.h"
#include "platform/basic_error.h"
#include "platform/sim/sim_pc.h"

namespace tonelark {
namespace {

constexpr double kOneSecond = 18.2;    // ticks
constexpr double kTenthSecond = 1.82;  // ticks
// How early a wait may return or how late a call that does not wait may:
// the schedulers hand a tone over a little ahead of its start.
constexpr double kSlack = 0.05;

struct SimBacking {
  SimClock clock;
  SimSpeaker speaker{clock};
};

struct SilentBacking {
  SimClock clock;
  std::unique_ptr<Speaker> owned = MakeSilentSpeaker(clock);
  Speaker& speaker = *owned;
};

struct RenderBacking {
  ToneStream stream{8000};
  OfflineClock clock{stream, {40}, [](std::int64_t, const float*, std::size_t) {}};
  ToneScheduler speaker{clock, stream, &stream.queue()};
};

template <typename Backing>
class SpeakerContractTest : public ::testing::Test {
 protected:
  Speaker& speaker() { return backing_.speaker; }
  double Now() const { return backing_.clock.Now(); }

 private:
  Backing backing_;
};

using Speakers = ::testing::Types<SimBacking, SilentBacking, RenderBacking>;
TYPED_TEST_SUITE(SpeakerContractTest, Speakers);

TYPED_TEST(SpeakerContractTest, ATonePlaysWhileTheProgramGoesOnAndTheNextWaitsForIt) {
  const double t0 = this->Now();
  this->speaker().Tone(800, kOneSecond);
  EXPECT_LT(this->Now() - t0, kSlack);
  this->speaker().Tone(0, kTenthSecond);  // waits for the second to end
  EXPECT_NEAR(this->Now() - t0, 1.0, kSlack);
  this->speaker().Tone(37, kTenthSecond);  // and this for the tenth
  EXPECT_NEAR(this->Now() - t0, 1.1, kSlack);
}

TYPED_TEST(SpeakerContractTest, ZeroTicksAndAHushStopTheSoundAtOnceAndDoNotWait) {
  for (const bool hush : {false, true}) {
    const double t0 = this->Now();
    this->speaker().Tone(800, kOneSecond);
    if (hush) {
      this->speaker().Hush();
    } else {
      this->speaker().Tone(1200, 0);
    }
    EXPECT_LT(this->Now() - t0, kSlack) << (hush ? "hush" : "0 ticks");
    // The cut second is not waited for: only the tenth after it is.
    this->speaker().Tone(800, kTenthSecond);
    this->speaker().Tone(0, kTenthSecond);
    EXPECT_LT(this->Now() - t0, 0.1 + kSlack) << (hush ? "hush" : "0 ticks");
    this->speaker().Tone(0, 0);
  }
}

TYPED_TEST(SpeakerContractTest, ARefusedToneRaisesFiveBeforeAnythingPlays) {
  struct Case {
    double hz, ticks;
  } refused[] = {{1, 1}, {36, 1}, {36.5, 1}, {-1, 1}, {32767.6, 1}, {32768, 1}, {800, -1}, {800, 65536}};
  for (const Case& c : refused) {
    const double t0 = this->Now();
    try {
      this->speaker().Tone(c.hz, c.ticks);
      ADD_FAILURE() << c.hz << " Hz, " << c.ticks << " ticks was taken";
    } catch (const BasicError& e) {
      EXPECT_EQ(e.code(), kIllegalFunctionCall) << c.hz << " Hz, " << c.ticks << " ticks";
    }
    // Nothing was queued: the next tone does not wait.
    this->speaker().Tone(800, kTenthSecond);
    EXPECT_LT(this->Now() - t0, kSlack) << c.hz << " Hz, " << c.ticks << " ticks";
    this->speaker().Tone(0, 0);
  }
  // The edges that are taken: 36.6 Hz is 37 (36.5 is 36: halves go to
  // even), 32767.4 is 32767, and 65535.9 ticks is below 65536.
  this->speaker().Tone(36.6, 1);
  this->speaker().Tone(32767.4, 1);
  this->speaker().Tone(0, 65535.9);
  this->speaker().Tone(0, 0);
}

struct SimClockBacking {
  SimClock clock;
};

struct OfflineClockBacking {
  ToneStream stream{8000};
  OfflineClock clock{stream, {40}, [](std::int64_t, const float*, std::size_t) {}};
};

struct RealClockBacking {
  StoppableClock clock;
};

template <typename Backing>
class ClockContractTest : public ::testing::Test {
 protected:
  Clock& clock() { return backing_.clock; }

 private:
  Backing backing_;
};

using Clocks = ::testing::Types<SimClockBacking, OfflineClockBacking, RealClockBacking>;
TYPED_TEST_SUITE(ClockContractTest, Clocks);

TYPED_TEST(ClockContractTest, SleepsReachTheirDeadlineAndTimeNeverRunsBack) {
  Clock& clock = this->clock();
  const double t0 = clock.Now();
  clock.SleepUntil(t0 + 0.05);
  const double t1 = clock.Now();
  EXPECT_GE(t1, t0 + 0.05);
  EXPECT_LT(t1, t0 + 0.05 + kSlack);
  clock.SleepUntil(t0);  // a deadline gone by: at once
  EXPECT_GE(clock.Now(), t1);
  EXPECT_LT(clock.Now(), t1 + kSlack);
  // A wait a key may cut short returns by its deadline, never before now.
  const double t2 = clock.Now();
  clock.SleepUntilKeyOr(t2 + 0.02);
  EXPECT_GE(clock.Now(), t2);
  EXPECT_LT(clock.Now(), t2 + 0.02 + kSlack);
  const double of_day = clock.SecondsSinceMidnight();
  EXPECT_GE(of_day, 0);
  EXPECT_LT(of_day, 86400 + 1);
}

}  // namespace
}  // namespace tonelark
