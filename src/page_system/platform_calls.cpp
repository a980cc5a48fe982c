// Linux calls that emscripten's C library declares but does not have. Each answers as a file
// system without the feature does, which the shared code already handles: space is reserved by
// writing, and a file has no extended attributes to lose.

#include <fcntl.h>
#include <sys/types.h>
#include <sys/xattr.h>

#include <cerrno>

extern "C" int fallocate(int, int, off_t, off_t) {
  errno = EOPNOTSUPP;
  return -1;
}

extern "C" ssize_t llistxattr(const char*, char*, size_t) {
  errno = ENOTSUP;
  return -1;
}
