/*
 * Polls the caller's descriptor and a private pipe on a helper thread; the destructor writes to
 * the pipe to end that wait, and joins the thread before closing either end.
 */
#include "window/fd_watcher.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "system/signal_block.h"

FdWatcher::FdWatcher(int fd, std::function<void()> on_readable) {
  int stop[2];
  if (pipe2(stop, O_CLOEXEC) != 0) throw std::system_error(errno, std::generic_category(), "pipe");
  stop_read_ = stop[0];
  stop_write_ = stop[1];
  thread_ = StartWithSignalsBlocked([this, fd, act = std::move(on_readable)] { Watch(fd, act); });
}

FdWatcher::~FdWatcher() {
  const char byte = 0;
  while (write(stop_write_, &byte, 1) < 0 && errno == EINTR) {
  }
  thread_.join();
  close(stop_read_);
  close(stop_write_);
}

void FdWatcher::Watch(int fd, const std::function<void()>& on_readable) const {
  pollfd fds[] = {{fd, POLLIN, 0}, {stop_read_, POLLIN, 0}};
  while (poll(fds, 2, -1) < 0) {
    if (errno != EINTR) return;
  }
  // The stop byte wins when both are ready. Errors and hang-ups on fd count as news too.
  if (fds[1].revents == 0 && fds[0].revents != 0) on_readable();
}
