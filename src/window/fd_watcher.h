#pragma once

// Waits on a thread of its own until a descriptor is readable, then calls `on_readable` once,
// on that thread: for a loop that sleeps in something other than poll() (SDL's event wait) to
// hear of news from another thread. Ends its thread with the object, readable or not.

#include <functional>
#include <thread>

class FdWatcher {
 public:
  FdWatcher(int fd, std::function<void()> on_readable);  // throws std::system_error
  ~FdWatcher();
  FdWatcher(const FdWatcher&) = delete;
  FdWatcher& operator=(const FdWatcher&) = delete;

 private:
  void Watch(int fd, const std::function<void()>& on_readable) const;

  int stop_read_ = -1;
  int stop_write_ = -1;
  std::thread thread_;
};
