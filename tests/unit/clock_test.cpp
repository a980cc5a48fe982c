#include "system/clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>

namespace {

// Compared with the local wall clock read here, so a time zone or unit slip shows.
TEST(Clock, TimeOfDayIsLocalSecondsSinceMidnight) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const double expected = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec;
  const float seconds = TimeOfDay();
  EXPECT_GE(seconds, 0.0f);
  EXPECT_LT(seconds, 86400.0f);
  // Around midnight the two readings may fall on either side of it.
  const double apart = std::fmod(std::fabs(seconds - expected), 86400.0);
  EXPECT_LT(std::min(apart, 86400.0 - apart), 2.0);
}

}  // namespace
