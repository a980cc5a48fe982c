#include "system/thread_priority.h"

#include <pthread.h>
#include <sched.h>

#include <atomic>

namespace {

// Refused once, refused for good: the rest of the run does not ask again.
std::atomic<bool> refused{false};

}  // namespace

RaisedPriority::RaisedPriority() {
#if defined(SCHED_RESET_ON_FORK)
  if (refused.load()) return;
  sched_param before{};
  if (pthread_getschedparam(pthread_self(), &policy_, &before) != 0) return;
  priority_ = before.sched_priority;
  if (policy_ != SCHED_OTHER) return;  // someone chose this thread's policy: leave it
  sched_param raised{};
  raised.sched_priority = sched_get_priority_min(SCHED_RR);
  if (pthread_setschedparam(pthread_self(), SCHED_RR | SCHED_RESET_ON_FORK, &raised) != 0) {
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
  pthread_setschedparam(pthread_self(), policy_, &before);
}
