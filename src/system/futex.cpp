/*
 * Sleeps in the kernel while an atomic word holds a known value, and wakes those sleepers. The
 * waker must change the word first, or a woken waiter sees the old value and sleeps again.
 */
#include "system/futex.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "system/clock.h"

// The kernel waits on the plain word inside the atomic.
static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t) &&
              std::atomic<uint32_t>::is_always_lock_free);

bool FutexWait(const std::atomic<uint32_t>& word, uint32_t seen, int64_t timeout_ns) {
  auto* address = const_cast<uint32_t*>(reinterpret_cast<const uint32_t*>(&word));
  const int64_t deadline_ns = timeout_ns < 0 ? 0 : MonotonicNs() + timeout_ns;
  // Wakes can be spurious, so the word decides. The kernel compares it with `seen` again before
  // sleeping, so a change just after this load is not missed.
  while (word.load() == seen) {
    timespec left{};
    if (timeout_ns >= 0) {
      const int64_t left_ns = deadline_ns - MonotonicNs();
      if (left_ns <= 0) return false;
      left = {static_cast<time_t>(left_ns / 1000000000), static_cast<long>(left_ns % 1000000000)};
    }
    syscall(SYS_futex, address, FUTEX_WAIT_PRIVATE, seen, timeout_ns < 0 ? nullptr : &left, nullptr,
            0);
  }
  return true;
}

void FutexWakeAll(std::atomic<uint32_t>& word) {
  syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr,
          nullptr, 0);
}
