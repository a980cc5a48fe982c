#include "system/in_place_rewrite.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>

#include "system/file_io.h"

namespace {

// The size the process may make a file (ulimit -f); a write past it would stop half-way.
off_t FileSizeLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
    return std::numeric_limits<off_t>::max();
  }
  return static_cast<off_t>(std::min<rlim_t>(limit.rlim_cur, std::numeric_limits<off_t>::max()));
}

int Flush(int fd) {
  return fsync(fd) == 0 ? 0 : errno;
}

}  // namespace

int InPlaceRewrite::Open(const std::string& path) {
  // Not blocking, in case the name has become a FIFO since it was looked at.
  constexpr int kFlags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  // Reading too lets a failed rewrite put the old bytes back.
  file_.Reset(open(path.c_str(), O_RDWR | kFlags));
  readable_ = file_.IsOpen();
  if (!readable_) file_.Reset(open(path.c_str(), O_WRONLY | kFlags));
  if (!file_.IsOpen()) return errno;
  struct stat info {};
  if (fstat(file_.Get(), &info) != 0) return errno;
  if (!S_ISREG(info.st_mode)) return ENODEV;
  old_size_ = info.st_size;
  return 0;
}

int InPlaceRewrite::Begin(uint64_t size_bytes, bool keep_old) {
  if (size_bytes > static_cast<uint64_t>(FileSizeLimit())) return Fail(EFBIG);
  if (keep_old) {
    // A write-only file could not be put back after a failure half-way, and the reservation may
    // already grow the file: better not to start.
    if (!readable_) return Fail(EACCES);
    std::string kept;
    const auto overwritten = std::min(static_cast<off_t>(size_bytes), old_size_);
    if (const int error = ReadAllAt(file_.Get(), kept, static_cast<std::size_t>(overwritten), 0)) {
      return Fail(error);
    }
    old_bytes_ = std::move(kept);
  }
  held_.emplace();
  if (const int error = Reserve(size_bytes); error != 0) return Fail(error);
  return 0;
}

// Where the file system cannot reserve space, the part past the old end is written first: it
// overwrites nothing, and a full disk shows there. Either way a failure gives back what was
// taken past the old end.
int InPlaceRewrite::Reserve(uint64_t size_bytes) {
  const auto size = static_cast<off_t>(size_bytes);
  if (size == 0) return 0;
  int error = 0;
  do {
    error = fallocate(file_.Get(), FALLOC_FL_KEEP_SIZE, 0, size) == 0 ? 0 : errno;
  } while (error == EINTR);
  if (error == EOPNOTSUPP || error == ENOSYS) {
    // Zeros stand in for the new tail until it is written.
    error = 0;
    if (size > old_size_) {
      error = WriteAllAt(file_.Get(), std::string(static_cast<std::size_t>(size - old_size_), '\0'),
                         old_size_);
      if (error == 0) error = Flush(file_.Get());
    }
  }
  if (error != 0) {
    [[maybe_unused]] const int ignored = ftruncate(file_.Get(), old_size_);
  }
  return error;
}

int InPlaceRewrite::Write(std::string_view bytes) {
  if (const int error = WriteAllAt(file_.Get(), bytes, written_); error != 0) return Fail(error);
  written_ += static_cast<off_t>(bytes.size());
  return 0;
}

int InPlaceRewrite::Commit() {
  int error = Flush(file_.Get());
  if (error == 0 && written_ < old_size_) {
    error = ftruncate(file_.Get(), written_) == 0 ? Flush(file_.Get()) : errno;
  }
  if (error != 0) return Fail(error);
  old_bytes_.reset();
  error = file_.Close();
  held_.reset();
  return error;
}

// As much as can be done after a failure: the old bytes, the old length.
void InPlaceRewrite::Abandon() {
  if (file_.IsOpen() && old_bytes_ && WriteAllAt(file_.Get(), *old_bytes_, 0) == 0 &&
      ftruncate(file_.Get(), old_size_) == 0) {
    fsync(file_.Get());
  }
  old_bytes_.reset();
  file_.Close();
  held_.reset();
}

int InPlaceRewrite::Fail(int error) {
  Abandon();
  return error;
}
