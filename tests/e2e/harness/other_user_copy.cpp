#include "other_user_copy.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The folders a temporary copy may go in, the test's own temporary folder first: the others are
// world-searchable on every Debian system, for when TMPDIR is a private folder.
std::vector<fs::path> Candidates() {
  std::vector<fs::path> folders;
  std::error_code error;
  const fs::path temporary = fs::temp_directory_path(error);
  if (!error) folders.push_back(temporary);
  for (const char* folder : {"/tmp", "/var/tmp", "/dev/shm"}) folders.emplace_back(folder);
  return folders;
}

// Whether `program --version` runs to a clean end as `user`, in a child that gave up root.
bool StartsAs(uid_t user, const fs::path& program) {
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    const int null_fd = open("/dev/null", O_RDWR);
    dup2(null_fd, STDIN_FILENO);
    dup2(null_fd, STDOUT_FILENO);
    dup2(null_fd, STDERR_FILENO);
    if (setgroups(0, nullptr) != 0 || setgid(user) != 0 || setuid(user) != 0) _exit(126);
    execl(program.c_str(), program.c_str(), "--version", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

OtherUserCopy::OtherUserCopy(uid_t user, const fs::path& binary) : user_(user) {
  for (const fs::path& candidate : Candidates()) {
    std::string pattern = (candidate / "lurutin-program-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) continue;
    folder_ = pattern;
    path_ = folder_ / binary.filename();
    std::error_code error;
    fs::permissions(folder_, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec,
                    error);
    if (!error) fs::copy_file(binary, path_, error);
    if (!error && StartsAs(user, path_)) return;
    fs::remove_all(folder_, error);
    folder_.clear();
  }
  path_.clear();
  reason_ = "no temporary folder lets user " + std::to_string(user) + " start a copy of " +
            binary.string();
}

OtherUserCopy::~OtherUserCopy() {
  if (folder_.empty()) return;
  std::error_code ignored;
  fs::remove_all(folder_, ignored);
}
