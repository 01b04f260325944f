/*
 * Runs the delay loop on a simulated clock, so calibration and waits are checked in exact seconds
 * without real waiting.
 */
#include "engine/busy_loop.h"

#include <gtest/gtest.h>

#include "platform/sim/sim_pc.h"

namespace tonelark {
namespace {

TEST(BusyLoopTest, CalibrationMeasuresThePace) {
  SimClock clock;
  BusyLoop loop(clock);
  EXPECT_EQ(loop.Calibrate(), 10000.0f);
  EXPECT_NEAR(clock.Now(), 2.0, 1e-9);
  EXPECT_FALSE(loop.timer().on());
}

TEST(BusyLoopTest, PassesTakeTheirTime) {
  struct Case {
    double n;
    double seconds;
  } cases[] = {{1200, 0.12}, {2200, 0.22}, {7, 0.0007}, {200.9, 0.02},
               {1, 0.0001},  {0.99, 0},    {0, 0},      {-5, 0}};
  for (const Case& c : cases) {
    SimClock clock;
    BusyLoop loop(clock);
    // At 10,000 passes a second, 200.9 loses its fraction: 200 passes, 0.02 s. Counts below one
    // pass take no time.
    loop.BusyWait(c.n);
    EXPECT_NEAR(clock.Now(), c.seconds, 1e-9) << "BusyWait(" << c.n << ")";
  }
}

TEST(BusyLoopTest, CountEndingBeforeTheTimerGivesZeroAndTheTimerFiresOnceLater) {
  SimClock clock;
  BusyLoop loop(clock, 100000);  // 99,999 passes take under a second
  EXPECT_EQ(loop.Calibrate(), 0.0f);
  EXPECT_TRUE(loop.timer().on());
  // Calibration used about 1 s of the timer's 2; these passes add 1.5 s, so it fires during this
  // wait.
  loop.BusyWait(150000);  // past the 2 seconds: the handler runs and switches off
  EXPECT_FALSE(loop.timer().on());
  const double after = clock.Now();
  loop.BusyWait(400000);
  EXPECT_GT(clock.Now(), after);
}

}  // namespace
}  // namespace tonelark
