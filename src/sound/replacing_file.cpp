/*
 * Writes to a temporary file and renames it over the target at the end. The descriptor and the
 * temporary path show what is still to be cleaned up: Commit clears each as it is dealt with, and
 * the destructor closes or removes what remains.
 */
#include "sound/replacing_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace {

// A new file gets 0666 narrowed by the umask, as any program's output does; mkstemp gives 0600.
mode_t NewFileMode() {
  // umask returns the old mask only by setting a new one, so the second call puts it back. A mask
  // of 022 gives 0644.
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

ReplacingFile::ReplacingFile(std::string target_path) : target_path_(std::move(target_path)) {
  // Beside the target, because rename cannot cross file systems.
  std::string name = target_path_ + ".XXXXXX";
  fd_ = mkostemp(name.data(), O_CLOEXEC);
  if (fd_ < 0) Fail("cannot create");
  temporary_path_ = name;
  if (fchmod(fd_, NewFileMode()) != 0) Fail("cannot create");
}

ReplacingFile::~ReplacingFile() {
  if (fd_ >= 0) close(fd_);
  if (!temporary_path_.empty()) unlink(temporary_path_.c_str());
}

void ReplacingFile::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t count = write(fd_, bytes.data(), bytes.size());
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) Fail("cannot write");
    // A write may take only part of the bytes; the loop goes on with the rest.
    bytes.remove_prefix(static_cast<size_t>(count));
  }
}

void ReplacingFile::WriteAt(uint64_t offset, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t count = pwrite(fd_, bytes.data(), bytes.size(), static_cast<off_t>(offset));
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) Fail("cannot write");
    bytes.remove_prefix(static_cast<size_t>(count));
    offset += static_cast<uint64_t>(count);
  }
}

void ReplacingFile::Commit() {
  // Synced before the rename, so that the target's name never leads to data not yet on disk.
  if (fsync(fd_) != 0) Fail("cannot write");
  const int fd = fd_;
  // Cleared before the close, so that the destructor does not close the descriptor again if it
  // fails.
  fd_ = -1;
  if (close(fd) != 0) Fail("cannot write");
  if (rename(temporary_path_.c_str(), target_path_.c_str()) != 0) Fail("cannot replace");
  temporary_path_.clear();
}

void ReplacingFile::Fail(const char* what) {
  throw std::system_error(errno, std::generic_category(), what);
}
