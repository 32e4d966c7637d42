/*
 * Exercises the mouse calls, the line delay and the adapter query on a machine whose time is the
 * headless host's virtual clock. Mouse tests schedule presses and releases, move the clock past
 * them, then ask for counts and positions. Delay tests compare the clock before and after a call,
 * so they measure exact microseconds without really waiting.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/host/headless/headless_host.h"
#include "platform/machine.h"
#include "platform/mouse.h"

namespace zz {
namespace {

// A host whose waits always end late, as a busy real machine's do.
class LateHost : public HeadlessHost {
 public:
  explicit LateHost(int64_t late_us) : late_us_(late_us) {}
  // Moves the clock late_us_ past the deadline asked for: with 300, a wait until 10000 ends at
  // 10300.
  void WaitUntil(int64_t deadline_us) override { HeadlessHost::WaitUntil(deadline_us + late_us_); }

 private:
  int64_t late_us_;
};

// Shared by the MouseCounter and MouseCounts suites, which are aliases of it. The host comes first
// because the machine is built from it.
struct MouseFixture : ::testing::Test {
  HeadlessHost host;
  Machine m{host};
};

using MouseCounter = MouseFixture;

TEST_F(MouseCounter, ResetHidesAndShowsBalanceOneMoreShowThanHide) {
  ASSERT_EQ(MouseReset(m), 3);
  EXPECT_EQ(m.mouse.counter, -1);
  MouseShow(m);
  EXPECT_EQ(m.mouse.counter, 0);
  MouseShow(m);  // never above 0: one hide hides again
  EXPECT_EQ(m.mouse.counter, 0);
  MouseHide(m);
  EXPECT_EQ(m.mouse.counter, -1);
  MouseShow(m);
  EXPECT_EQ(m.mouse.counter, 0);
}

// The counter goes from -1 after the reset to 0, down to -3 with the three hides, back to -1 after
// two shows and to 0 with the third.
TEST_F(MouseCounter, HidesNest) {
  MouseReset(m);
  MouseShow(m);
  MouseHide(m);
  MouseHide(m);
  MouseHide(m);
  MouseShow(m);
  MouseShow(m);
  EXPECT_EQ(m.mouse.counter, -1);  // still hidden: three hides need three shows
  MouseShow(m);
  EXPECT_EQ(m.mouse.counter, 0);
}

TEST_F(MouseCounter, ResetAfterShowHidesThePointerAgain) {
  MouseReset(m);
  MouseShow(m);
  MouseReset(m);
  EXPECT_EQ(m.mouse.counter, -1);
}

TEST(MouseResetTest, NoPointingDeviceGivesNoButtons) {
  HeadlessHost host;
  host.conditions.mouse = false;
  Machine m(host);
  EXPECT_EQ(MouseReset(m), 0);
}

using MouseCounts = MouseFixture;

// The three presses and two releases are all due before the first query at 6000. The counts and
// positions start at -1, so a value the query failed to write would be noticed.
TEST_F(MouseCounts, PressesAndReleasesSinceLastQueryWithLastPosition) {
  MouseReset(m);
  host.SchedulePress(1000, 10, 20);
  host.ScheduleRelease(2000, 11, 21);
  host.SchedulePress(3000, 30, 40);
  host.ScheduleRelease(4000, 31, 41);
  host.SchedulePress(5000, 50, 60);
  host.WaitUntil(6000);

  int count = -1, x = -1, y = -1;
  MousePresses(m, count, x, y);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(x, 50);
  EXPECT_EQ(y, 60);
  MouseReleases(m, count, x, y);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(x, 31);
  EXPECT_EQ(y, 41);

  // Each query clears its own count; the position of the last event stays.
  MousePresses(m, count, x, y);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(x, 50);
  EXPECT_EQ(y, 60);
  MouseReleases(m, count, x, y);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(x, 31);
  EXPECT_EQ(y, 41);
}

TEST_F(MouseCounts, ReleaseQueryDoesNotTakeThePresses) {
  MouseReset(m);
  host.SchedulePress(1000, 200, 300);
  host.WaitUntil(1000);
  int count = 0, x = 0, y = 0;
  MouseReleases(m, count, x, y);
  EXPECT_EQ(count, 0);
  host.ScheduleRelease(2000, 201, 301);
  host.WaitUntil(2000);
  // The release query at 1000 must leave the press counted. It is still there at 2000, with its
  // own x of 200 and not the release's 201.
  MousePresses(m, count, x, y);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(x, 200);
  MouseReleases(m, count, x, y);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(x, 201);
  EXPECT_EQ(y, 301);
}

TEST_F(MouseCounts, ResetForgetsEarlierPresses) {
  host.SchedulePress(1000, 5, 5);
  // Makes the press due before the reset, so that the reset has something to forget.
  host.WaitUntil(1000);
  MouseReset(m);
  int count = -1, x = -1, y = -1;
  MousePresses(m, count, x, y);
  EXPECT_EQ(count, 0);
}

TEST_F(MouseCounts, IdlePollingLoopWaitsForInputInsteadOfSpinning) {
  MouseReset(m);
  host.SchedulePress(250000, 320, 240);
  int count = 0, x = 0, y = 0;
  int passes = 0;
  // No wait is called here: a query that finds nothing has to move the clock itself, or the press
  // at 250000 never comes. The pass limit ends the loop if that fails.
  while (count == 0 && passes < 1000000) {
    MousePresses(m, count, x, y);
    ++passes;
  }
  ASSERT_EQ(count, 1);
  EXPECT_EQ(x, 320);
  // The clock moved on by itself, in short steps, to the moment of the press.
  EXPECT_GE(host.NowMicros(), 250000);
  EXPECT_LE(host.NowMicros(), 250000 + host.idle_step_us);
  EXPECT_LE(passes, 250000 / host.idle_step_us + 2);
}

TEST_F(MouseCounts, PassWithInputWaitingDoesNotWait) {
  MouseReset(m);
  host.SchedulePress(1000, 1, 2);
  host.WaitUntil(1000);
  int count = 0, x = 0, y = 0;
  MousePresses(m, count, x, y);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(host.NowMicros(), 1000);
}

// The length of a delay of that many lines, rounded to the whole microseconds the clock counts in.
int64_t LinesMicros(int lines) {
  return std::llround(lines * kLineWaitMicros);
}

// A count n above zero waits 25 * (n + 1) lines: 1 gives 50, 10 gives 275 and 100 gives 2525. Zero
// is a case of its own and takes no time, not 25 lines.
TEST(LineDelayTest, LengthIsTwentyFiveLineWaitsPerStepPlusOne) {
  struct Case {
    int n;
    int lines;
  };
  for (const Case c :
       {Case{0, 0}, Case{1, 50}, Case{2, 75}, Case{5, 150}, Case{10, 275}, Case{100, 2525}}) {
    HeadlessHost host;
    Machine m(host);
    host.WaitUntil(123456);
    LineDelay(m, c.n);
    EXPECT_NEAR(static_cast<double>(host.NowMicros() - 123456), c.lines * kLineWaitMicros, 1.0)
        << "LineDelay(" << c.n << ")";
  }
}

TEST(LineDelayTest, NegativeCountTakesNoTime) {
  HeadlessHost host;
  Machine m(host);
  LineDelay(m, -3);
  EXPECT_EQ(host.NowMicros(), 0);
}

// The total holds only if a delay is counted from the moment the one before it was due, not from
// the late moment at which it really ended. The 480 on both bounds allows one microsecond of
// rounding for each call.
TEST(LineDelayTest, SequenceKeepsItsTotalWhenEachWaitEndsLate) {
  LateHost host(300);
  Machine m(host);
  host.WaitUntil(10000);
  const int64_t start = host.NowMicros();
  for (int i = 0; i < 480; ++i) LineDelay(m, 1);
  const double expected = 480 * 50 * kLineWaitMicros;
  // Only the last wait's lateness shows (480 late waits would add 144 ms); each delay is
  // rounded to the microsecond.
  const double elapsed = static_cast<double>(host.NowMicros() - start);
  EXPECT_GE(elapsed, expected - 480);
  EXPECT_LE(elapsed, expected + 300 + 480);
}

// The other side of the rule for late waits: after a long gap the old due time must be dropped, or
// this delay would be cut short to catch up.
TEST(LineDelayTest, DelayAfterAPauseStartsFromNow) {
  HeadlessHost host;
  Machine m(host);
  LineDelay(m, 1);
  host.WaitUntil(host.NowMicros() + 50000);  // the game did something else for 50 ms
  const int64_t start = host.NowMicros();
  LineDelay(m, 1);
  EXPECT_EQ(host.NowMicros() - start, LinesMicros(50));
}

TEST(DetectAdapterTest, VgaOnlyWithASurface) {
  for (const bool display : {true, false}) {
    HeadlessHost host;
    host.conditions.display = display;
    Machine m(host);
    int type = -1, mono = -1;
    DetectAdapter(m, type, mono);
    // The type is 6 exactly when there is a display. Without one it must be neither 6 nor 0.
    EXPECT_EQ(type == 6, display);
    EXPECT_NE(type, 0);
    EXPECT_EQ(mono, 0);
  }
}

}  // namespace
}  // namespace zz
