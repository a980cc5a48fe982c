#pragma once

// What the song file tests share: a scratch directory to work in, whole files as byte strings,
// the error number an operation raises, and running an operation as an unprivileged user.

#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "error_of.h"

// Makes a fresh directory the current one for the test's life, since song file names are
// taken from the current directory; its name keeps to the short parts file names may have.
class ScratchDirectory {
 public:
  ScratchDirectory() : previous_(std::filesystem::current_path()) {
    char name[] = "/tmp/sfXXXXXX";
    path_ = mkdtemp(name);
    std::filesystem::current_path(path_);
  }
  ~ScratchDirectory() {
    std::filesystem::current_path(previous_);
    std::error_code ignored;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  const std::string& Path() const { return path_; }
  // Names in the directory other than the files a test made itself.
  int EntryCount() const {
    return static_cast<int>(std::distance(std::filesystem::directory_iterator(path_),
                                          std::filesystem::directory_iterator()));
  }

 private:
  std::filesystem::path previous_;
  std::string path_;
};

inline std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The error number of an operation run in a child process, for cases that change the process
// (its user, its limits); -1 when the child did not end by itself.
template <typename Operation>
int ErrorInChild(Operation&& operation) {
  const pid_t child = fork();
  if (child == 0) _exit(ErrorOf(operation));
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline constexpr uid_t kNobody = 65534;

// The operation as another user, in a child process that gave up root for that user's ids
// and the supplementary `groups`; -1 when the ids could not be taken.
template <typename Operation>
int ErrorAsUser(uid_t user, gid_t group, const std::vector<gid_t>& groups, Operation&& operation) {
  return ErrorInChild([&] {
    if (setgroups(groups.size(), groups.data()) != 0 || setgid(group) != 0 || setuid(user) != 0) {
      RaiseError(-1);
    }
    operation();
  });
}

// Root may read and write everything, so permission cases run in a child that gave up root.
template <typename Operation>
int ErrorAsUnprivileged(Operation&& operation) {
  if (geteuid() != 0) return ErrorOf(operation);
  return ErrorAsUser(kNobody, kNobody, {}, operation);
}

// A file system of a given size mounted on a directory, in a mount namespace of this process's
// own, so the host never sees it and it goes when the process ends. Not mounted where that is
// not permitted.
class SmallFileSystem {
 public:
  // `options` as tmpfs takes them, e.g. "size=65536" or "nr_inodes=8".
  SmallFileSystem(const std::string& directory, const std::string& options, bool read_only = false)
      : directory_(directory) {
    if (unshare(CLONE_NEWNS) != 0) return;
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return;
    mounted_ =
        mount("tmpfs", directory.c_str(), "tmpfs", read_only ? MS_RDONLY : 0, options.c_str()) == 0;
  }
  SmallFileSystem(const std::string& directory, std::size_t bytes, bool read_only = false)
      : SmallFileSystem(directory, "size=" + std::to_string(bytes), read_only) {}
  ~SmallFileSystem() {
    if (mounted_) umount2(directory_.c_str(), MNT_DETACH);
  }
  SmallFileSystem(const SmallFileSystem&) = delete;
  SmallFileSystem& operator=(const SmallFileSystem&) = delete;

  bool Mounted() const { return mounted_; }

 private:
  std::string directory_;
  bool mounted_ = false;
};

// Writes blocks into `path` until the file system it is on has no room left.
inline void FillUp(const std::string& path) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const std::string block(4096, 'x');
  while (write(fd, block.data(), block.size()) > 0) {
  }
  close(fd);
}

inline struct stat StatOf(const std::string& path) {
  struct stat info {};
  stat(path.c_str(), &info);
  return info;
}
