#include "system/temporary_file.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <utility>

#include "system/ending_signals.h"

namespace {

constexpr char kNamePattern[] = "/.lurutin-XXXXXX.tmp";
constexpr int kPatternSuffixLength = 4;  // ".tmp" after the random letters

// The one file a signal handler may remove. Written only while the endings are held, and the
// file is made and renamed within the same holds, so a handler finds the name of the file that is
// there, whole, or none.
struct PendingName {
  std::atomic<bool> armed{false};
  char path[PATH_MAX]{};
};
PendingName g_pending;  // read by a signal handler, which reaches no object

static_assert(std::atomic<bool>::is_always_lock_free, "a signal handler reads the flag");

}  // namespace

void RemovePendingTemporaryFile() {
  if (g_pending.armed.exchange(false)) unlink(g_pending.path);
}

int TemporaryFile::Create(const std::string& directory) {
  Remove();
  std::string path = directory + kNamePattern;
  if (path.size() >= sizeof g_pending.path) return ENAMETOOLONG;
  const EndingsHeld held;
  const int fd = mkostemps(path.data(), kPatternSuffixLength, O_CLOEXEC);
  if (fd < 0) return errno;
  file_.Reset(fd);
  path_ = std::move(path);
  // One replacement at a time is the rule; a second one's file is only removed the ordinary way.
  if (!g_pending.armed) {
    std::memcpy(g_pending.path, path_.c_str(), path_.size() + 1);
    g_pending.armed = true;
    registered_ = true;
  }
  return 0;
}

int TemporaryFile::MoveTo(const std::string& target) {
  int error = 0;
  {
    const EndingsHeld held;
    if (rename(path_.c_str(), target.c_str()) == 0) {
      if (registered_) g_pending.armed = false;
      registered_ = false;
      path_.clear();
    } else {
      error = errno;
    }
  }
  Remove();
  return error;
}

void TemporaryFile::Remove() {
  file_.Close();
  if (path_.empty()) return;
  const EndingsHeld held;
  unlink(path_.c_str());
  if (registered_) g_pending.armed = false;
  registered_ = false;
  path_.clear();
}
