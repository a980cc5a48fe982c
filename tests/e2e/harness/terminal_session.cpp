/*
 * Starts a program on its own pseudo-terminal and lets a test drive it from the master side.
 * Output flows through Pump, which reads the master without blocking and feeds the emulator in
 * screen_; typed keys and the emulator's own answers go back through Reply on the same descriptor.
 * No thread works in the background, so the screen takes in new output only while one of the
 * reading waits runs, and a test has to wait before it looks at cells. The program's end is picked
 * up by CollectExit, which stores it once in status_ for the other methods to check.
 */
#include "terminal_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "plain_run.h"

namespace {

using Clock = std::chrono::steady_clock;

std::filesystem::path MakeWorkingDirectory() {
  std::string pattern = (std::filesystem::temp_directory_path() / "lurutin-e2e-XXXXXX").string();
  // mkdtemp replaces the X's inside the string itself, so it needs a writable buffer, and pattern
  // holds the real path afterwards.
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::system_error(errno, std::generic_category(), "mkdtemp");
  }
  return pattern;
}

// Builds the "NAME=value" entries for execve. The defaults come first, then the sanitizer
// settings, then the options, which replace an entry of the same name or are appended: {"TERM",
// "dumb"} overwrites the TERM entry, while an unknown name adds a new one. When the options repeat
// a name, the last value wins, since each one is looked up among those already placed.
std::vector<std::string> Environment(const SessionOptions& options,
                                     const std::filesystem::path& directory) {
  std::vector<std::pair<std::string, std::string>> variables = {
      {"PATH", "/usr/local/bin:/usr/bin:/bin"},
      {"HOME", directory.string()},
      {"TERM", options.term},
      {"LANG", "C.UTF-8"},
      {"LC_ALL", "C.UTF-8"},
      {"SDL_AUDIODRIVER", options.audio_driver},
      {"SDL_DISKAUDIOFILE", DiskAudioFile(directory).string()},
  };
  // Sanitizer settings reach the program, so a sanitized test run checks it the same way.
  for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS"}) {
    if (const char* value = std::getenv(name)) variables.emplace_back(name, value);
  }
  for (const auto& variable : options.environment) {
    auto same = std::find_if(variables.begin(), variables.end(),
                             [&](const auto& known) { return known.first == variable.first; });
    if (same != variables.end()) {
      same->second = variable.second;
    } else {
      variables.push_back(variable);
    }
  }
  std::vector<std::string> entries;
  for (const auto& [name, value] : variables) entries.push_back(name + "=" + value);
  return entries;
}

// The result borrows the buffers of `strings`, which must therefore outlive it and not be changed
// meanwhile. The closing null pointer is how execve finds the end of the array.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Only async-signal-safe calls between fork and exec.
[[noreturn]] void StartChild(int slave_fd, const char* directory, char* const argv[],
                             char* const envp[]) {
  // login_tty starts a new session with the slave as its controlling terminal and as descriptors
  // 0, 1 and 2. That makes the window size signal and keys such as Ctrl+C reach the program.
  if (login_tty(slave_fd) != 0) _exit(126);
  if (chdir(directory) != 0) _exit(126);
  const rlimit no_core{0, 0};
  setrlimit(RLIMIT_CORE, &no_core);  // a crash test leaves no core file behind
  // A blocked signal mask survives execve, and so does an ignored signal. Both are reset here, so
  // the program does not inherit what the test runner has set.
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  // The calls for SIGKILL and SIGSTOP fail, as these cannot be changed; the result is not needed.
  for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
    signal(signal_number, SIG_DFL);
  }
  execve(argv[0], argv, envp);
  // Reached only when execve failed. Standard error is the pseudo-terminal by now, so the message
  // turns up on the emulated screen and in its dumps.
  const char message[] = "terminal session: cannot start the program\n";
  [[maybe_unused]] const ssize_t ignored = write(STDERR_FILENO, message, sizeof message - 1);
  // _exit rather than exit: the exit handlers and unflushed stdio buffers copied by fork belong to
  // the parent and must not run or be written twice.
  _exit(127);
}

std::string Printable(std::string_view cp437) {
  return Cp437ToUtf8(cp437);
}

}  // namespace

// GoogleTest finds this function by argument lookup and uses it to show a status when a comparison
// fails.
void PrintTo(const ExitStatus& status, std::ostream* out) {
  switch (status.kind) {
    case ExitStatus::Kind::Running:
      *out << "still running";
      break;
    case ExitStatus::Kind::Exited:
      *out << "exit status " << status.value;
      break;
    case ExitStatus::Kind::Signalled:
      *out << "killed by signal " << status.value << " (" << strsignal(status.value) << ")";
      break;
  }
}

TerminalSession::TerminalSession(SessionOptions options)
    : options_(std::move(options)), directory_(MakeWorkingDirectory()) {
  // The callback holds `this`, so the emulator is tied to this very object; the class cannot be
  // copied.
  screen_ = std::make_unique<VirtualScreen>(options_.size,
                                            [this](std::string_view bytes) { Reply(bytes); });
  winsize size{};
  size.ws_row = static_cast<unsigned short>(options_.size.rows);
  size.ws_col = static_cast<unsigned short>(options_.size.columns);
  int slave_fd = -1;
  if (openpty(&master_fd_, &slave_fd, nullptr, nullptr, &size) != 0) {
    throw std::system_error(errno, std::generic_category(), "openpty");
  }
  // Read before the program can change anything.
  tcgetattr(slave_fd, &initial_modes_);

  // Everything that allocates memory is prepared before the fork. In the child, another thread's
  // heap lock might be held for good, so it may only use pointers that are ready.
  std::vector<std::string> arguments = {options_.program};
  arguments.insert(arguments.end(), options_.arguments.begin(), options_.arguments.end());
  std::vector<std::string> environment = Environment(options_, directory_);
  std::vector<char*> argv = Pointers(arguments);
  std::vector<char*> envp = Pointers(environment);
  const std::string directory = directory_.string();

  pid_ = fork();
  if (pid_ < 0) throw std::system_error(errno, std::generic_category(), "fork");
  if (pid_ == 0) {
    close(master_fd_);
    StartChild(slave_fd, directory.c_str(), argv.data(), envp.data());
  }
  // The parent has to give up its copy of the slave. While it stayed open, reading the master
  // would never report the end of the terminal, and Pump could not set output_closed_.
  close(slave_fd);
  // Without O_NONBLOCK, the read loop in Pump would hang as soon as the output ran dry, and Reply
  // could hang on a full buffer.
  fcntl(master_fd_, F_SETFL, fcntl(master_fd_, F_GETFL) | O_NONBLOCK);
  // Programs started later by other sessions in the same test process must not inherit this
  // master.
  fcntl(master_fd_, F_SETFD, FD_CLOEXEC);
}

TerminalSession::~TerminalSession() {
  // Collecting first matters: a status still Running afterwards means the process has not been
  // reaped, so pid_ cannot have passed to another process when SIGKILL is sent. The blocking
  // collection then leaves no zombie, and the directory is removed only after the program can no
  // longer write to it.
  CollectExit(false);
  if (status_.kind == ExitStatus::Kind::Running) {
    kill(pid_, SIGKILL);
    CollectExit(true);
  }
  close(master_fd_);
  std::error_code ignored;
  std::filesystem::remove_all(directory_, ignored);
}

std::string TerminalSession::TrimmedRow(int row) const {
  std::string text = RowText(row);
  // For a row of blanks find_last_not_of gives npos; adding 1 wraps to 0, and the whole string is
  // erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

bool TerminalSession::ScreenHolds(std::string_view text) const {
  for (int row = 1; row <= screen_->Size().rows; ++row) {
    if (RowText(row).find(text) != std::string::npos) return true;
  }
  return false;
}

// RowText has one byte per column, so column 5 is offset 4. A column outside the row gives an
// empty string, and a length that runs past the right edge is cut there.
std::string TerminalSession::TextAt(int row, int column, size_t length) const {
  const std::string text = RowText(row);
  if (column < 1 || static_cast<size_t>(column) > text.size()) return {};
  return text.substr(static_cast<size_t>(column - 1), length);
}

bool TerminalSession::Pump(Timeout wait) {
  if (output_closed_) return false;
  // poll reports a hang-up even though only POLLIN is asked for, so a closed terminal also gets
  // past the next line and is recognised by the read. A timeout or an interrupted poll counts as
  // "still open".
  pollfd fd{master_fd_, POLLIN, 0};
  if (poll(&fd, 1, static_cast<int>(wait.count())) <= 0) return true;
  char buffer[16384];
  // A bounded helping, so a program that writes without pause cannot keep a wait from ending.
  for (int reads = 0; reads < 64; ++reads) {
    // One call takes at most 64 times 16384 bytes, 1 MiB; what remains is left for the next call.
    const ssize_t n = read(master_fd_, buffer, sizeof buffer);
    if (n > 0) {
      bytes_received_ += static_cast<size_t>(n);
      screen_->Write(std::string_view(buffer, static_cast<size_t>(n)));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // EIO (or end of file) once no process holds the terminal any more.
    if (n == 0 || errno != EAGAIN) output_closed_ = true;
    break;
  }
  // The emulator's list of requests is compared with the count already handled. If several arrive
  // in one helping, only the last is granted; refused ones are counted as well, so none is looked
  // at twice.
  const auto& requests = screen_->SizeRequests();
  if (requests.size() > size_requests_seen_) {
    size_requests_seen_ = requests.size();
    if (options_.grant_size_requests) Resize(requests.back());
  }
  return !output_closed_;
}

// Serves both the test's input and the emulator's callback, which fires while screen_->Write or
// screen_->Press is still at work. It must therefore not read the terminal itself, as that would
// enter the emulator a second time. A write may take only part of the bytes; the loop goes on with
// the rest.
void TerminalSession::Reply(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(master_fd_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<size_t>(n));
    } else if (n < 0 && errno == EAGAIN) {
      // The program is not reading; give it a moment rather than spin.
      pollfd fd{master_fd_, POLLOUT, 0};
      poll(&fd, 1, 10);
    } else if (n < 0 && errno != EINTR) {
      return;  // the program is gone; what it did not read does not matter
    }
  }
}

// Stores the end of the program once. Later calls return at once, because a process can be waited
// for only one time. Without `block`, waitpid gives 0 while the program runs, and status_ stays
// Running.
void TerminalSession::CollectExit(bool block) {
  if (status_.kind != ExitStatus::Kind::Running || pid_ <= 0) return;
  int status = 0;
  if (waitpid(pid_, &status, block ? 0 : WNOHANG) != pid_) return;
  if (WIFEXITED(status)) status_ = ExitStatus::Code(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) status_ = ExitStatus::Signal(WTERMSIG(status));
}

testing::AssertionResult TerminalSession::Failure(std::string_view what, Timeout timeout) const {
  return testing::AssertionFailure() << what << ", waited " << timeout.count() << " ms"
                                     << (output_closed_ ? " (the program has ended)" : "") << "\n"
                                     << Dump();
}

// The condition is tested before any reading, so what is already on the screen succeeds even with
// a timeout of zero.
testing::AssertionResult TerminalSession::WaitUntil(const std::function<bool()>& done,
                                                    std::string_view what, Timeout timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    if (done()) return testing::AssertionSuccess();
    const auto now = Clock::now();
    if (now >= deadline) break;
    const auto left = std::chrono::duration_cast<Timeout>(deadline - now);
    // Waits in slices of at most 51 ms, so a condition that does not depend on output, such as a
    // file appearing, is noticed too. The extra millisecond makes up for the rounding down: with
    // 0.6 ms left the cast gives 0, and poll would return at once over and over.
    if (!Pump(std::min(left, Timeout{50}) + Timeout{1})) {
      // The Pump that found the end may have read the last bytes just before it, so the condition
      // gets one more look.
      if (done()) return testing::AssertionSuccess();
      break;  // nothing more will come
    }
  }
  return Failure(what, timeout);
}

testing::AssertionResult TerminalSession::WaitForText(int row, std::string_view text,
                                                      Timeout timeout) {
  return WaitUntil([&] { return RowText(row).find(text) != std::string::npos; },
                   "row " + std::to_string(row) + " never held \"" + Printable(text) + "\"",
                   timeout);
}

testing::AssertionResult TerminalSession::WaitForTextAnywhere(std::string_view text,
                                                              Timeout timeout) {
  return WaitUntil([&] { return ScreenHolds(text); },
                   "no row ever held \"" + Printable(text) + "\"", timeout);
}

// The row loses its trailing blanks but `text` does not, so a text that ends in a blank can never
// match.
testing::AssertionResult TerminalSession::WaitForRow(int row, std::string_view text,
                                                     Timeout timeout) {
  return WaitUntil([&] { return TrimmedRow(row) == text; },
                   "row " + std::to_string(row) + " never read \"" + Printable(text) + "\"",
                   timeout);
}

testing::AssertionResult TerminalSession::WaitForScreen(const ScreenRows& rows, int first_row,
                                                        Timeout timeout) {
  if (WaitUntil([&] { return CompareScreen(*screen_, rows, first_row); }, "", timeout)) {
    return testing::AssertionSuccess();
  }
  // Compares again to get the message. Nothing has been read since the last check, so the
  // differences belong to the same screen that Dump shows.
  return testing::AssertionFailure() << CompareScreen(*screen_, rows, first_row).message()
                                     << "waited " << timeout.count() << " ms\n"
                                     << Dump();
}

// Goes by the count of bytes, not by the look of the screen, so redrawing the same picture still
// counts as output. The pause is measured from the call at the earliest.
testing::AssertionResult TerminalSession::WaitForQuiet(Timeout quiet, Timeout timeout) {
  const auto deadline = Clock::now() + timeout;
  auto last_change = Clock::now();
  size_t bytes = bytes_received_;
  for (;;) {
    const auto now = Clock::now();
    if (now - last_change >= quiet) return testing::AssertionSuccess();
    if (now >= deadline) break;
    const auto until = std::min(last_change + quiet, deadline);
    // Sleeps until the pause would be complete or the deadline comes, whichever is first: with a
    // quiet time of 100 ms and output 40 ms ago, 60 ms. Rounding up avoids waking just short of
    // it. A closed terminal counts as quiet.
    if (!Pump(std::chrono::ceil<Timeout>(until - now))) return testing::AssertionSuccess();
    if (bytes_received_ != bytes) {
      bytes = bytes_received_;
      last_change = Clock::now();
    }
  }
  return Failure("the output never paused for " + std::to_string(quiet.count()) + " ms", timeout);
}

ExitStatus TerminalSession::WaitForExit(Timeout timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    CollectExit(false);
    // Read to the end first, so the screen shows everything the program wrote.
    if (status_.kind != ExitStatus::Kind::Running) {
      // Pumps until a round brings nothing new. Waiting for the terminal to close would not do,
      // since a child of the program may still hold it open.
      size_t before = 0;
      do {
        before = bytes_received_;
      } while (Pump(Timeout{0}) && bytes_received_ != before);
      return status_;
    }
    if (Clock::now() >= deadline) return status_;
    if (!Pump(Timeout{20})) {
      // poll skips a negative descriptor, so this is a plain sleep of 5 ms. Pump returns at once
      // from now on, and the loop would otherwise spin.
      pollfd none{-1, 0, 0};
      poll(&none, 1, 5);  // the terminal closed; the exit follows at once
    }
  }
}

bool TerminalSession::BlockedInWrite() {
  // The first field is the number of the system call the thread sleeps in, or "running".
  const auto in_write = [this] {
    // For a running thread the file holds a word, not a number; the extraction then fails and the
    // answer is false, as it is when the file cannot be read.
    std::ifstream syscall("/proc/" + std::to_string(pid_) + "/syscall");
    long number = -1;
    return static_cast<bool>(syscall >> number) && number == SYS_write;
  };
  if (!in_write()) return false;
  // A write may sleep a moment on its way through; one the terminal does not take stays.
  const WriteCounts before = ProgramWrites();
  std::this_thread::sleep_for(Timeout{100});
  // Being in write() at both moments is not enough, as a program making many short writes could be
  // caught that way twice. Only an unchanged byte count shows that it is stuck.
  return in_write() && ProgramWrites().bytes == before.bytes;
}

ExitStatus TerminalSession::WaitForExitUnread(Timeout timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    CollectExit(false);
    if (status_.kind != ExitStatus::Kind::Running || Clock::now() >= deadline) return status_;
    std::this_thread::sleep_for(Timeout{5});
  }
}

bool TerminalSession::Running() {
  CollectExit(false);
  return status_.kind == ExitStatus::Kind::Running;
}

void TerminalSession::SendKeys(std::string_view bytes) {
  Reply(bytes);
}

void TerminalSession::Type(std::string_view cp437) {
  Reply(Cp437ToUtf8(cp437));
}

// The emulator encodes the keys and passes the bytes to Reply through its output callback, so they
// join the same stream as SendKeys.
void TerminalSession::Press(std::string_view key_names) {
  screen_->Press(key_names);
}

void TerminalSession::Resize(ScreenSize size) {
  // The emulator goes first, so what the program draws in answer to the signal meets a screen that
  // already has the new size.
  screen_->Resize(size);
  winsize window{};
  window.ws_row = static_cast<unsigned short>(size.rows);
  window.ws_col = static_cast<unsigned short>(size.columns);
  ioctl(master_fd_, TIOCSWINSZ, &window);
}

void TerminalSession::SendSignal(int signal_number) {
  kill(pid_, signal_number);
}

// Picks two of the "name: value" lines of the kernel's file. Once the process has been reaped the
// file is gone and both counts are 0, so they have to be taken before that.
WriteCounts TerminalSession::ProgramWrites() const {
  WriteCounts counts;
  std::ifstream io("/proc/" + std::to_string(pid_) + "/io");
  std::string name;
  uint64_t value = 0;
  while (io >> name >> value) {
    if (name == "syscw:") counts.calls = value;
    if (name == "wchar:") counts.bytes = value;
  }
  return counts;
}

testing::AssertionResult TerminalSession::TerminalRestored() {
  // With no time to wait, this only collects an exit that has already happened and reads the
  // remaining output, in which the program's closing sequences may still be.
  WaitForExit(Timeout{0});
  termios now{};
  // On Linux the master reports the modes of the pair, so they can be read although the program's
  // side is closed.
  if (tcgetattr(master_fd_, &now) != 0) {
    return testing::AssertionFailure()
           << "cannot read the terminal modes: " << std::strerror(errno);
  }
  std::string differences;
  const auto compare = [&](const char* name, unsigned long before, unsigned long after) {
    if (before == after) return;
    char line[120];
    std::snprintf(line, sizeof line, "%s was %#lx, now %#lx; ", name, before, after);
    differences += line;
  };
  compare("c_iflag", initial_modes_.c_iflag, now.c_iflag);
  compare("c_oflag", initial_modes_.c_oflag, now.c_oflag);
  compare("c_cflag", initial_modes_.c_cflag, now.c_cflag);
  compare("c_lflag", initial_modes_.c_lflag, now.c_lflag);
  for (int i = 0; i < NCCS; ++i) {
    compare(("c_cc[" + std::to_string(i) + "]").c_str(), initial_modes_.c_cc[i], now.c_cc[i]);
  }
  // The kernel's modes say nothing about these three; only the emulator knows them. All
  // differences are gathered, so one failure shows the full list.
  if (screen_->AlternateScreen()) differences += "still on the alternate screen; ";
  if (!screen_->CursorVisible()) differences += "the cursor is hidden; ";
  if (!screen_->PenIsDefault()) differences += "colours or attributes left on; ";
  if (differences.empty()) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "terminal not restored: " << differences << "\n" << Dump();
}
