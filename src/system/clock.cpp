/*
 * Takes stateless readings of the wall clock and the monotonic clock.
 */
#include "system/clock.h"

#include <sys/time.h>
#include <time.h>

#include <ctime>

float TimeOfDay() {
  timeval now{};
  gettimeofday(&now, nullptr);
  std::tm local{};
  localtime_r(&now.tv_sec, &local);
  const long seconds = local.tm_hour * 3600L + local.tm_min * 60L + local.tm_sec;
  const long hundredths = now.tv_usec / 10000;
  // At 01:00:00.257 this is (360000 + 25) / 100 = 3600.25; the sum stays whole until here.
  return static_cast<float>(seconds * 100 + hundredths) / 100.0f;
}

int64_t MonotonicNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t{now.tv_sec} * 1000000000 + now.tv_nsec;
}
