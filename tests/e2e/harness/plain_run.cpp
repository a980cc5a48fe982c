/*
 * Builds the argument and environment lists, forks, and in the child wires up the standard
 * descriptors before execve replaces it with the program. The parent meanwhile drains both pipes
 * in one poll loop until each has reached its end, then reaps the child and folds its wait status
 * into one number. Failures before the fork throw in the parent, while those in the child can only
 * show as an exit status.
 */
#include "plain_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <system_error>

namespace {

// Each poll starts this minute anew, so it bounds a silence on both pipes and not the length of
// the whole run.
constexpr int kTimeoutMs = 60000;

// Reads errno, so call it straight after the call that failed.
[[noreturn]] void Fail(const char* what) {
  throw std::system_error(errno, std::generic_category(), what);
}

// The pointers lead into the strings of `texts`, which must outlive them and stay unchanged. The
// null at the end is how execve finds the end of a list.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

std::filesystem::path DiskAudioFile(const std::filesystem::path& directory) {
  return directory / "disk-audio.raw";
}

PlainRun RunPlain(const std::vector<std::string>& arguments, const PlainRunOptions& options,
                  const std::filesystem::path& output_file_path) {
  std::vector<std::string> argv_texts{LURUTIN_BINARY};
  argv_texts.insert(argv_texts.end(), arguments.begin(), arguments.end());
  std::vector<std::string> env_texts{
      "PATH=/usr/local/bin:/usr/bin:/bin", "HOME=" + options.directory.string(), "LANG=C.UTF-8",
      "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + DiskAudioFile(options.directory).string()};
  for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS"}) {
    if (const char* value = std::getenv(name)) env_texts.push_back(std::string(name) + "=" + value);
  }
  for (const auto& variable : options.environment) {
    const std::string prefix = variable.first + "=";
    // The prefix includes the "=", so replacing HOME leaves a name that merely starts with HOME
    // alone. Of two options with the same name, the later one stays.
    std::erase_if(env_texts, [&prefix](const std::string& entry) {
      return entry.compare(0, prefix.size(), prefix) == 0;
    });
    env_texts.push_back(prefix + variable.second);
  }
  std::vector<char*> argv = Pointers(argv_texts);
  std::vector<char*> envp = Pointers(env_texts);

  int out_pipe[2];
  int err_pipe[2];
  if (pipe2(out_pipe, O_CLOEXEC) != 0 || pipe2(err_pipe, O_CLOEXEC) != 0) Fail("pipe");
  const std::string directory = options.directory.string();
  const std::string output_file = output_file_path.string();
  const pid_t pid = fork();
  if (pid < 0) Fail("fork");
  if (pid == 0) {
    setsid();  // no controlling terminal: /dev/tty cannot be opened
    const int null_fd = open("/dev/null", O_RDONLY);
    dup2(null_fd, STDIN_FILENO);
    // With a file, the pipe's write end is never copied to standard output and closes at execve,
    // so `out` stays empty. The file must already exist, as nothing here creates it.
    const int out_fd = output_file.empty() ? out_pipe[1] : open(output_file.c_str(), O_WRONLY);
    if (out_fd < 0) _exit(127);
    dup2(out_fd, STDOUT_FILENO);
    dup2(err_pipe[1], STDERR_FILENO);
    if (chdir(directory.c_str()) != 0) _exit(127);
    if (options.descriptor_limit > 0) {
      // This spare descriptor would survive execve and use up one of the few the limit allows.
      close(null_fd);
      const rlimit limit{static_cast<rlim_t>(options.descriptor_limit),
                         static_cast<rlim_t>(options.descriptor_limit)};
      if (setrlimit(RLIMIT_NOFILE, &limit) != 0) _exit(127);
    }
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  // While the parent held a write end open, read would never report the end of the pipe.
  close(out_pipe[1]);
  close(err_pipe[1]);
  PlainRun run;
  pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&run.out, &run.err};
  int open_pipes = 2;
  while (open_pipes > 0) {
    const int ready = poll(fds, 2, kTimeoutMs);
    if (ready == 0) {
      // What was read so far is kept, and a program ended by this signal 9 gets status 137.
      kill(pid, SIGKILL);
      break;
    }
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) Fail("poll");
    for (int i = 0; i < 2; ++i) {
      // poll skips an entry with a negative descriptor, which is how a finished pipe stays in the
      // array without waking the loop.
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t count = read(fds[i].fd, buffer, sizeof buffer);
      if (count > 0) {
        sinks[i]->append(buffer, static_cast<size_t>(count));
      } else {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open_pipes;
      }
    }
  }
  for (const pollfd& fd : fds) {
    if (fd.fd >= 0) close(fd.fd);
  }
  int wait_status = 0;
  while (waitpid(pid, &wait_status, 0) < 0 && errno == EINTR) {
  }
  run.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
  return run;
}
