/*
 * Runs the headless host's virtual clock: a scheduled press can be read once a wait reaches its
 * time, 5000 and not 4999, and a scheduled end throws ProgramEnd out of a longer wait, leaving the
 * clock at 2000.
 */
#include <gtest/gtest.h>

#include "platform/host/headless/headless_host.h"

namespace zz {
namespace {

TEST(HeadlessHost, ScheduledInputArrivesAtItsVirtualTime) {
  HeadlessHost host;
  host.SchedulePress(5000, 10, 20);
  MouseEvent event;
  EXPECT_FALSE(host.NextMouseEvent(event));
  host.WaitUntil(4999);
  EXPECT_FALSE(host.NextMouseEvent(event));
  host.WaitUntil(5000);
  ASSERT_TRUE(host.NextMouseEvent(event));
  EXPECT_EQ(event.kind, MouseEvent::kPress);
  EXPECT_EQ(event.x, 10);
  EXPECT_EQ(event.y, 20);
}

TEST(HeadlessHost, ScheduledEndStopsTheProgramInsideAWait) {
  HeadlessHost host;
  host.ScheduleEnd(2000);
  EXPECT_THROW(host.WaitUntil(10000), ProgramEnd);
  EXPECT_EQ(host.NowMicros(), 2000);
}

}  // namespace
}  // namespace zz
