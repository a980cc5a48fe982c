#include "system/replace_target.h"

#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "system/parent_directory.h"

namespace {

bool IsDirectory(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsSymbolicLink(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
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

int InspectReplaceTarget(const std::string& path, ReplaceTarget& target) {
  target = {};
  if (stat(path.c_str(), &target.info) != 0) {
    const int error = errno;
    // A link to nothing gives ENOENT too, and is no place to make a file.
    if (error != ENOENT || IsSymbolicLink(path) || !IsDirectory(ParentDirectory(path))) {
      return error;
    }
    target.path = path;
    return 0;
  }
  if (S_ISDIR(target.info.st_mode)) return EISDIR;
  if (S_ISFIFO(target.info.st_mode) || S_ISCHR(target.info.st_mode)) {
    // Opened by the name given: /dev/stdout names the descriptor, not what it is open on.
    target.kind = ReplaceTarget::Kind::kStream;
    target.path = path;
    return 0;
  }
  if (!S_ISREG(target.info.st_mode)) return ENODEV;
  if (faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) return errno;
  target.kind = ReplaceTarget::Kind::kRegular;
  if (!IsSymbolicLink(path)) {
    target.path = path;
    return 0;
  }
  char* resolved = realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return errno;
  target.path = resolved;
  std::free(resolved);
  return 0;
}

bool RenameKeepsTheFile(const ReplaceTarget& target) {
  if (target.kind == ReplaceTarget::Kind::kMissing) return true;
  return target.info.st_uid == geteuid() && target.info.st_nlink == 1 &&
         faccessat(AT_FDCWD, ParentDirectory(target.path).c_str(), W_OK | X_OK, AT_EACCESS) == 0 &&
         !HasOwnAttributes(target.path);
}
