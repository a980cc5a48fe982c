#include "songfile/save_target.h"

#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "songfile/file_name_rules.h"
#include "songfile/os_errors.h"
#include "text/basic_error.h"

namespace {

bool IsDirectory(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsSymbolicLink(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

std::string ResolvedPath(const std::string& path) {
  if (!IsSymbolicLink(path)) return path;
  char* resolved = realpath(path.c_str(), nullptr);
  if (resolved == nullptr) RaiseFileError(FileStep::kCreate, errno, path);
  std::string result(resolved);
  std::free(resolved);
  return result;
}

// Security labels are the system's to give and a new file gets its own; any other attribute
// would be lost with the old file.
bool HasOwnAttributes(const std::string& path) {
  const ssize_t length = llistxattr(path.c_str(), nullptr, 0);
  if (length <= 0) return false;
  std::vector<char> names(static_cast<std::size_t>(length));
  const ssize_t filled = llistxattr(path.c_str(), names.data(), names.size());
  if (filled <= 0) return filled < 0;  // the list changed under us: take the careful way
  for (std::size_t start = 0; start < static_cast<std::size_t>(filled);) {
    const std::string_view name(names.data() + start);
    if (!name.starts_with("security.")) return true;
    start += name.size() + 1;
  }
  return false;
}

}  // namespace

SaveTarget InspectSaveTarget(const std::string& path) {
  SaveTarget target;
  if (stat(path.c_str(), &target.info) == 0) {
    if (!S_ISREG(target.info.st_mode)) RaiseError(kPathFileAccess);
    if (faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) {
      RaiseFileError(FileStep::kCreate, errno, path);
    }
    target.path = ResolvedPath(path);
    target.exists = true;
    return target;
  }
  const int error = errno;
  // A link to nothing gives ENOENT too, and counts as a file not found.
  if (error != ENOENT || IsSymbolicLink(path) || !IsDirectory(ParentDirectory(path))) {
    RaiseFileError(FileStep::kCreate, error, path);
  }
  target.path = path;
  return target;
}

bool RenameKeepsTheFile(const SaveTarget& target) {
  if (!target.exists) return true;
  return target.info.st_uid == geteuid() && target.info.st_nlink == 1 &&
         faccessat(AT_FDCWD, ParentDirectory(target.path).c_str(), W_OK | X_OK, AT_EACCESS) == 0 &&
         !HasOwnAttributes(target.path);
}
