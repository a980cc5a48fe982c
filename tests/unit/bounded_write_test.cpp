// Writing from a signal handler to a terminal that may have stopped reading: everything while
// there is room, giving up when none comes, and the descriptor left as it was.

#include "system/bounded_write.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>
#include <string>

#include "test_pipe.h"

namespace {

TEST(WriteWithin, WritesAllWhileThereIsRoomAndGivesUpWhenNoneComes) {
  Pipe pipe;
  const int flags = fcntl(pipe.fds[1], F_GETFL);
  EXPECT_TRUE(WriteWithin(pipe.fds[1], "laulu\n", 6, 100));
  EXPECT_EQ(pipe.ReadSome(64), "laulu\n");

  // Full, and nobody reads: a write that blocks would never come back.
  pipe.Fill();
  EXPECT_FALSE(WriteWithin(pipe.fds[1], "laulu\n", 6, 20));
  // Still the blocking descriptor it was: others share it.
  EXPECT_EQ(fcntl(pipe.fds[1], F_GETFL), flags);

  // Room again: the whole text goes.
  pipe.ReadSome(4096);
  EXPECT_TRUE(WriteWithin(pipe.fds[1], "laulu\n", 6, 100));
}

TEST(OpenNonBlockingWriter, OpensATerminalAgainAndNothingElse) {
  int master = -1;
  int slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  const int slave_flags = fcntl(slave, F_GETFL);
  const int own = OpenNonBlockingWriter(slave);
  ASSERT_GE(own, 0);
  EXPECT_NE(fcntl(own, F_GETFL) & O_NONBLOCK, 0);
  EXPECT_EQ(fcntl(slave, F_GETFL), slave_flags);
  // The same terminal: what goes in comes out at its other end.
  EXPECT_TRUE(WriteWithin(own, "x", 1, 100));
  char byte = 0;
  EXPECT_EQ(read(master, &byte, 1), 1);
  EXPECT_EQ(byte, 'x');
  close(own);
  close(slave);
  close(master);

  // A file opened again would be written from its start, over what it holds.
  char name[] = "/tmp/bwXXXXXX";
  const int file = mkstemp(name);
  ASSERT_GE(file, 0);
  EXPECT_EQ(OpenNonBlockingWriter(file), -1);
  close(file);
  std::remove(name);
  Pipe pipe;
  EXPECT_EQ(OpenNonBlockingWriter(pipe.fds[1]), -1);
}

}  // namespace
