/*
 * Swaps descriptor 2 for /dev/null and back; saved_fd_ is -1 when nothing is swapped, which makes
 * a second Restore harmless.
 */
#include "app/quiet_stderr.h"

#include <fcntl.h>
#include <unistd.h>

QuietStderr::QuietStderr() {
  const int null_fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null_fd < 0) return;
  // The copy is numbered 3 or higher, clear of the standard descriptors.
  saved_fd_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  if (saved_fd_ >= 0) dup2(null_fd, STDERR_FILENO);
  close(null_fd);
}

QuietStderr::~QuietStderr() {
  Restore();
}

void QuietStderr::Restore() {
  if (saved_fd_ < 0) return;
  dup2(saved_fd_, STDERR_FILENO);
  close(saved_fd_);
  saved_fd_ = -1;
}

int QuietStderr::Fd() const {
  return saved_fd_ >= 0 ? saved_fd_ : STDERR_FILENO;
}
