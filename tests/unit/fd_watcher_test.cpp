/*
 * Checks FdWatcher on the read end of a pipe: one byte written brings a single call, and a watcher
 * destroyed before the write makes none.
 */
#include "window/fd_watcher.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>

#include "test_pipe.h"

namespace {

TEST(FdWatcher, CallsOnceWhenTheDescriptorBecomesReadable) {
  Pipe pipe;
  std::promise<void> called;
  std::atomic<int> calls = 0;
  {
    FdWatcher watcher(pipe.fds[0], [&] {
      if (++calls == 1) called.set_value();
    });
    ASSERT_EQ(write(pipe.fds[1], "x", 1), 1);
    ASSERT_EQ(called.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
  }
  // The byte is never read, so the pipe stays readable, and still one call is all.
  EXPECT_EQ(calls, 1);
}

// Ending before the news comes ends the thread without a call.
TEST(FdWatcher, EndsWithTheObjectWhenNothingCame) {
  Pipe pipe;
  std::atomic<int> calls = 0;
  {
    FdWatcher watcher(pipe.fds[0], [&] { ++calls; });
  }
  ASSERT_EQ(write(pipe.fds[1], "x", 1), 1);
  EXPECT_EQ(calls, 0);
}

}  // namespace
