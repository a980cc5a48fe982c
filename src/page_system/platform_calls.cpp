// Linux calls that emscripten's C library declares but does not have. Each answers as a system
// without the feature does, which the shared code already handles: space is reserved by writing,
// a file has no extended attributes to lose, and a thread's priority stays as it is.

#include <fcntl.h>
#include <sched.h>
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

// The page has one thread, run by the browser: there is no scheduling to raise, and the
// program goes on without it as on a system that refuses.
extern "C" int sched_getscheduler(pid_t) { return SCHED_OTHER; }

extern "C" int sched_getparam(pid_t, sched_param* param) {
  param->sched_priority = 0;
  return 0;
}

extern "C" int sched_get_priority_min(int) { return 0; }

extern "C" int sched_setscheduler(pid_t, int, const sched_param*) {
  errno = EPERM;
  return -1;
}
