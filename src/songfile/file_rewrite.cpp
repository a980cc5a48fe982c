#include "songfile/file_rewrite.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>

#include "songfile/os_errors.h"
#include "system/file_io.h"
#include "text/basic_error.h"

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

FileRewrite::FileRewrite(const std::string& path) {
  // Not blocking, in case the name has become a FIFO since it was looked at.
  constexpr int kFlags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  // Reading too lets a failed rewrite put the old bytes back.
  file_.Reset(open(path.c_str(), O_RDWR | kFlags));
  readable_ = file_.IsOpen();
  if (!readable_) file_.Reset(open(path.c_str(), O_WRONLY | kFlags));
  if (!file_.IsOpen()) RaiseFileError(FileStep::kCreate, errno, path);
  struct stat info {};
  if (fstat(file_.Get(), &info) != 0) RaiseError(ErrorNumber(FileStep::kCreate, errno));
  if (!S_ISREG(info.st_mode)) RaiseError(kPathFileAccess);
}

void FileRewrite::Replace(std::string_view content) {
  struct stat info {};
  if (fstat(file_.Get(), &info) != 0) Fail(errno);
  const off_t old_size = info.st_size;
  const auto size = static_cast<off_t>(content.size());
  if (size > FileSizeLimit()) Fail(EFBIG);
  Reserve(content, old_size);

  std::string old_bytes;
  const bool can_restore =
      readable_ &&
      ReadAllAt(file_.Get(), old_bytes, static_cast<std::size_t>(std::min(size, old_size)), 0) == 0;
  int error = WriteAllAt(file_.Get(), content, 0);
  if (error == 0) error = Flush(file_.Get());
  if (error == 0 && size < old_size) {
    error = ftruncate(file_.Get(), size) == 0 ? Flush(file_.Get()) : errno;
  }
  if (error != 0) {
    if (can_restore) Restore(old_bytes, old_size);
    Fail(error);
  }
  if (const int close_error = file_.Close(); close_error != 0) Fail(close_error);
}

// Where the file system cannot reserve space, the part past the old end is written first: it
// overwrites nothing, and a full disk shows there. Either way a failure gives back what was
// taken past the old end.
void FileRewrite::Reserve(std::string_view content, off_t old_size) {
  const auto size = static_cast<off_t>(content.size());
  if (size == 0) return;
  int error = 0;
  do {
    error = fallocate(file_.Get(), FALLOC_FL_KEEP_SIZE, 0, size) == 0 ? 0 : errno;
  } while (error == EINTR);
  if ((error == EOPNOTSUPP || error == ENOSYS) && size > old_size) {
    error = WriteAllAt(file_.Get(), content.substr(static_cast<std::size_t>(old_size)), old_size);
    if (error == 0) error = Flush(file_.Get());
  } else if (error == EOPNOTSUPP || error == ENOSYS) {
    error = 0;
  }
  if (error != 0) {
    [[maybe_unused]] const int ignored = ftruncate(file_.Get(), old_size);
    Fail(error);
  }
}

// As much as can be done after a failure: the old bytes, the old length.
void FileRewrite::Restore(const std::string& old_bytes, off_t old_size) {
  if (WriteAllAt(file_.Get(), old_bytes, 0) != 0) return;
  if (ftruncate(file_.Get(), old_size) != 0) return;
  fsync(file_.Get());
}

void FileRewrite::Fail(int error) {
  file_.Close();
  RaiseError(ErrorNumber(FileStep::kWrite, error));
}
