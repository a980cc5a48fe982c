#include "system/file_replacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "system/file_io.h"
#include "system/parent_directory.h"

namespace {

// The permissions a file created now would get.
mode_t NewFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// After a rename, the directory holds the new name only once it is flushed too. The file is in
// place already, so a failure here has nothing left to undo.
void FlushDirectory(const std::string& directory) {
  FileDescriptor entries;
  entries.Reset(open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (entries.IsOpen()) fsync(entries.Get());
}

bool IsOutOfSpace(int error) {
  return error == ENOSPC || error == EDQUOT;
}

}  // namespace

int FileReplacement::Open(const std::string& path, const ReplaceRules& rules) {
  rules_ = rules;
  if (const int error = InspectReplaceTarget(path, target_); error != 0) return error;
  const bool exists = target_.kind != ReplaceTarget::Kind::kMissing;
  if (target_.kind == ReplaceTarget::Kind::kStream) {
    if (!rules_.streams) return ENODEV;
    way_ = Way::kStream;
    stream_.Reset(open(target_.path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC));
    if (!stream_.IsOpen()) return errno;
    stream_fd_ = stream_.Get();
    return 0;
  }
  if (RenameKeepsTheFile(target_)) {
    if (const int error = new_file_.Create(ParentDirectory(target_.path)); error != 0) {
      // No second file can be made, but the old one can still be rewritten.
      return exists ? OpenInPlace() : error;
    }
    if (StartNewFile()) return 0;
  }
  return OpenInPlace();
}

void FileReplacement::UseStream(int fd) {
  way_ = Way::kStream;
  stream_fd_ = fd;
}

// False when the new file cannot be given the old one's group: the people it was shared with
// would lose it.
bool FileReplacement::StartNewFile() {
  way_ = Way::kNewFile;
  if (target_.kind == ReplaceTarget::Kind::kMissing) return true;
  struct stat made {};
  if (fstat(new_file_.Fd(), &made) != 0 || (made.st_gid != target_.info.st_gid &&
                                            fchown(new_file_.Fd(), -1, target_.info.st_gid) != 0)) {
    new_file_.Remove();
    return false;
  }
  return true;
}

int FileReplacement::OpenInPlace() {
  way_ = Way::kInPlace;
  return rewrite_.Open(target_.path);
}

int FileReplacement::Begin(uint64_t size_bytes) {
  if (way_ == Way::kInPlace) return rewrite_.Begin(size_bytes, rules_.keep_old);
  return 0;
}

int FileReplacement::Write(std::string_view bytes) {
  switch (way_) {
    case Way::kNewFile:
      return WriteAll(new_file_.Fd(), bytes);
    case Way::kInPlace:
      return rewrite_.Write(bytes);
    case Way::kStream:
      return WriteAll(stream_fd_, bytes);
  }
  return EINVAL;
}

int FileReplacement::Commit() {
  switch (way_) {
    case Way::kNewFile:
      return CommitNewFile();
    case Way::kInPlace:
      return rewrite_.Commit();
    case Way::kStream:
      return stream_.Close();
  }
  return EINVAL;
}

int FileReplacement::CommitNewFile() {
  const int fd = new_file_.Fd();
  const bool exists = target_.kind != ReplaceTarget::Kind::kMissing;
  const mode_t mode = exists ? target_.info.st_mode & 07777 : NewFileMode();
  int error = 0;
  // Until now only its owner could read the file.
  if (fchmod(fd, mode) != 0) error = errno;
  if (error == 0 && fsync(fd) != 0) error = errno;
  if (error == 0) error = new_file_.CloseFile();
  if (error == 0) error = new_file_.MoveTo(target_.path);
  if (error != 0) {
    new_file_.Remove();
    return error;
  }
  FlushDirectory(ParentDirectory(target_.path));
  return 0;
}

int FileReplacement::ReplaceWith(std::string_view content) {
  int error = Begin(content.size());
  if (error == 0) error = Write(content);
  if (error == 0) error = Commit();
  if (way_ == Way::kNewFile && IsOutOfSpace(error) &&
      target_.kind == ReplaceTarget::Kind::kRegular) {
    new_file_.Remove();
    error = OpenInPlace();
    if (error == 0) error = ReplaceWith(content);
  }
  return error;
}
