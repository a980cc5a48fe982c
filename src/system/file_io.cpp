/*
 * Repeats write, pwrite or pread until the whole length is done, and returns errors as errno
 * values. Both writers share one loop.
 */
#include "system/file_io.h"

#include <unistd.h>

#include <cerrno>

namespace {

// A negative offset writes at the file's own position.
int WriteWhole(int fd, std::string_view bytes, off_t offset) {
  while (!bytes.empty()) {
    const ssize_t count = offset < 0 ? write(fd, bytes.data(), bytes.size())
                                     : pwrite(fd, bytes.data(), bytes.size(), offset);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return errno;
    // Without this, a write that takes nothing would loop forever.
    if (count == 0) return EIO;
    bytes.remove_prefix(static_cast<std::size_t>(count));
    if (offset >= 0) offset += count;
  }
  return 0;
}

}  // namespace

int WriteAll(int fd, std::string_view bytes) {
  return WriteWhole(fd, bytes, -1);
}

int WriteAllAt(int fd, std::string_view bytes, off_t offset) {
  // A negative offset would select the file's own position in WriteWhole, so it is refused here.
  return offset < 0 ? EINVAL : WriteWhole(fd, bytes, offset);
}

int ReadAllAt(int fd, std::string& bytes, std::size_t count, off_t offset) {
  // After a failure the string still has `count` bytes, but only the first `done` were read.
  bytes.resize(count);
  std::size_t done = 0;
  while (done < count) {
    const ssize_t got = pread(fd, bytes.data() + done, count - done, offset + done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return errno;
    if (got == 0) return EIO;
    done += static_cast<std::size_t>(got);
  }
  return 0;
}
