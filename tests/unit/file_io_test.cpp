#include "system/file_io.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <thread>

#include "test_pipe.h"

namespace {

// A handler that does nothing, installed without SA_RESTART, so each signal cuts the write
// short or fails it with EINTR.
class InterruptingSignal {
 public:
  InterruptingSignal() {
    struct sigaction action {};
    action.sa_handler = [](int) {};
    sigemptyset(&action.sa_mask);
    sigaction(SIGUSR1, &action, &previous_);
  }
  ~InterruptingSignal() { sigaction(SIGUSR1, &previous_, nullptr); }

 private:
  struct sigaction previous_ {};
};

std::string Pattern(std::size_t length) {
  std::string bytes(length, '\0');
  for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<char>('a' + i % 23);
  return bytes;
}

// Far more than a pipe holds, read in small pieces while signals keep hitting the writer: every
// byte arrives once, in order.
TEST(FileIo, WriteAllGoesOnAfterInterruptionsAndShortCounts) {
  const InterruptingSignal interrupting;
  Pipe pipe;
  const std::string sent = Pattern(4 << 20);
  std::string received;
  std::thread reader([&] {
    char piece[1000];
    ssize_t n = 0;
    while ((n = read(pipe.fds[0], piece, sizeof piece)) != 0) {
      if (n > 0) received.append(piece, static_cast<std::size_t>(n));
    }
  });
  std::atomic<bool> done = false;
  const pthread_t writer = pthread_self();
  std::thread interrupter([&] {
    while (!done.load()) {
      pthread_kill(writer, SIGUSR1);
      std::this_thread::yield();
    }
  });
  EXPECT_EQ(WriteAll(pipe.fds[1], sent), 0);
  done.store(true);
  interrupter.join();
  close(pipe.fds[1]);
  pipe.fds[1] = -1;
  reader.join();
  EXPECT_EQ(received.size(), sent.size());
  EXPECT_TRUE(received == sent);
}

// A write nobody can take is a failure with its reason, never a success.
TEST(FileIo, WriteAllReportsTheErrorOfAFailedWrite) {
  struct sigaction ignore {
  }, previous{};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &previous);
  Pipe pipe;
  pipe.CloseRead();
  EXPECT_EQ(WriteAll(pipe.fds[1], "lost"), EPIPE);
  EXPECT_EQ(WriteAll(-1, "lost"), EBADF);
  sigaction(SIGPIPE, &previous, nullptr);
}

TEST(FileIo, WritesAndReadsAtAnOffsetLeaveTheFilePositionAlone) {
  char name[] = "/tmp/file_io_test_XXXXXX";
  const int fd = mkstemp(name);
  ASSERT_GE(fd, 0);
  unlink(name);
  ASSERT_EQ(WriteAll(fd, "0123456789"), 0);
  ASSERT_EQ(WriteAllAt(fd, "abc", 2), 0);
  EXPECT_EQ(lseek(fd, 0, SEEK_CUR), 10);

  struct Case {
    const char* what;
    std::size_t count;
    off_t offset;
    int error;
    std::string bytes;
  };
  const Case cases[] = {
      {"within the file", 5, 1, 0, "1abc5"},
      {"to its very end", 3, 7, 0, "789"},
      {"past its end", 4, 8, EIO, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes;
    EXPECT_EQ(ReadAllAt(fd, bytes, c.count, c.offset), c.error);
    if (c.error == 0) {
      EXPECT_EQ(bytes, c.bytes);
    }
  }
  // A negative offset is no offset: refused rather than written at the file's position.
  EXPECT_EQ(WriteAllAt(fd, "x", -1), EINVAL);
  std::string all;
  ASSERT_EQ(ReadAllAt(fd, all, 10, 0), 0);
  EXPECT_EQ(all, "01abc56789");
  close(fd);
}

}  // namespace
