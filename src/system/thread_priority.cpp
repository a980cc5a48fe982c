#include "system/thread_priority.h"

#include <sched.h>

#include <atomic>

namespace {

// Refused once, refused for good: the rest of the run does not ask again.
std::atomic<bool> refused{false};

}  // namespace

RaisedPriority::RaisedPriority() {
#if defined(SCHED_RESET_ON_FORK)
  if (refused.load()) return;
  // The kernel's own answers, for the calling thread alone: the C library's cached ones tell a
  // new thread what the thread that started it had.
  sched_param before{};
  policy_ = sched_getscheduler(0);
  if (policy_ < 0 || sched_getparam(0, &before) != 0) return;
  priority_ = before.sched_priority;
  if (policy_ != SCHED_OTHER) return;  // someone chose this thread's policy: leave it
  sched_param raised{};
  raised.sched_priority = sched_get_priority_min(SCHED_RR);
  if (sched_setscheduler(0, SCHED_RR | SCHED_RESET_ON_FORK, &raised) != 0) {
    refused.store(true);
    return;
  }
  raised_ = true;
#endif
}

RaisedPriority::~RaisedPriority() {
  if (!raised_) return;
  sched_param before{};
  before.sched_priority = priority_;
  sched_setscheduler(0, policy_, &before);
}
