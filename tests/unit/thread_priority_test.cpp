#include "system/thread_priority.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <thread>

// Raised where the system grants it, the thread runs round-robin until the raise is dropped, and
// a thread it starts meanwhile runs as an ordinary one (a busy thread started then must not
// take a core for good). Where it is refused, nothing changes.
TEST(RaisedPriority, OnlyTheRaisingThreadAndOnlyWhileItLasts) {
  ASSERT_EQ(sched_getscheduler(0), SCHED_OTHER);
  int started_policy = -1;
  int raised_policy = -1;
  {
    const RaisedPriority raised;
    raised_policy = sched_getscheduler(0) & ~SCHED_RESET_ON_FORK;
    std::thread started([&started_policy] { started_policy = sched_getscheduler(0); });
    started.join();
  }
  EXPECT_EQ(sched_getscheduler(0), SCHED_OTHER);
  EXPECT_EQ(started_policy, SCHED_OTHER);
  if (raised_policy == SCHED_OTHER) GTEST_SKIP() << "this system grants no real-time priority";
  EXPECT_EQ(raised_policy, SCHED_RR);
}
