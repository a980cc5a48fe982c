/*
 * Writes to a descriptor that may be full, waiting for room only within a time limit. WriteWithin
 * makes it non-blocking if it isn't yet, alternates between write and poll, and then puts the
 * flags and errno back.
 */
#include "system/bounded_write.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>

#include "system/clock.h"

namespace {

long MillisecondsSince(int64_t start_ns) {
  return static_cast<long>((MonotonicNs() - start_ns) / 1000000);
}

}  // namespace

int OpenNonBlockingWriter(int fd) {
  if (!isatty(fd)) return -1;
  char path[32];
  // Opening the terminal anew gives a separate open file description, so O_NONBLOCK doesn't reach
  // others that share fd.
  std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
  return open(path, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
}

bool WriteWithin(int fd, const char* bytes, std::size_t length, int timeout_ms) {
  const int saved_errno = errno;
  const int flags = fcntl(fd, F_GETFL);
  const bool made_non_blocking =
      flags >= 0 && (flags & O_NONBLOCK) == 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
  const int64_t start_ns = MonotonicNs();
  while (length > 0) {
    const ssize_t n = write(fd, bytes, length);
    if (n > 0) {
      bytes += n;
      length -= static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    const long left = timeout_ms - MillisecondsSince(start_ns);
    // Only a full descriptor is worth waiting for; another error, or no time left, ends the loop
    // with bytes unsent.
    if (n == 0 || errno != EAGAIN || left <= 0) break;
    pollfd room{fd, POLLOUT, 0};
    poll(&room, 1, static_cast<int>(left));
  }
  if (made_non_blocking) fcntl(fd, F_SETFL, flags);
  errno = saved_errno;
  return length == 0;
}
