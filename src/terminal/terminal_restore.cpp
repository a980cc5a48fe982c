#include "terminal/terminal_restore.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>
#include <system_error>

#include "system/bounded_write.h"
#include "system/ending_signals.h"
#include "system/file_io.h"

namespace {

// Long enough for any terminal that still reads; a frozen one is given up on.
constexpr int kRestoreWriteMs = 200;

// Everything a handler reads, prepared while no signal handler can be running on it: the fields
// are written only while `armed` is false, and `armed` is set last.
struct RestoreState {
  std::atomic<bool> installed{false};
  std::atomic<bool> armed{false};
  int input_fd = -1;
  int output_fd = -1;
  int own_output_fd = -1;  // the terminal opened again, not blocking; -1: use output_fd
  termios modes{};
  char bytes[512]{};
  size_t length = 0;
  std::atomic<bool> resume_armed{false};
  termios program_modes{};
  char resume_bytes[512]{};
  size_t resume_length = 0;
  int resize_write_fd = -1;
  struct sigaction previous_winch {};
  struct sigaction previous_tstp {};
};
RestoreState g_restore;  // the process-wide state the handlers need (see the header)

static_assert(std::atomic<bool>::is_always_lock_free, "handlers need lock-free flags");

// The screen step of an ending.
void RestoreOnEnding() {
  if (!g_restore.armed.exchange(false)) return;
  // The program's screen is being left: what the terminal has not read of it is no loss, and
  // dropping it makes room for the way back.
  tcflush(g_restore.output_fd, TCOFLUSH);
  const int fd = g_restore.own_output_fd >= 0 ? g_restore.own_output_fd : g_restore.output_fd;
  WriteWithin(fd, g_restore.bytes, g_restore.length, kRestoreWriteMs);
  tcsetattr(g_restore.input_fd, TCSANOW, &g_restore.modes);
}

void NoteResize(int);

void Suspend(int) {
  const int saved_errno = errno;
  const bool armed = g_restore.armed && g_restore.resume_armed;
  if (armed) {
    WriteAll(g_restore.output_fd, {g_restore.bytes, g_restore.length});
    tcsetattr(g_restore.input_fd, TCSADRAIN, &g_restore.modes);
  }
  // Stop as the signal would have without a handler, then come back to this handler.
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  struct sigaction own {};
  sigaction(SIGTSTP, &default_action, &own);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  raise(SIGTSTP);
  sigprocmask(SIG_BLOCK, &stop, nullptr);
  sigaction(SIGTSTP, &own, nullptr);
  if (armed) {
    tcsetattr(g_restore.input_fd, TCSADRAIN, &g_restore.program_modes);
    WriteAll(g_restore.output_fd, {g_restore.resume_bytes, g_restore.resume_length});
    NoteResize(SIGWINCH);
  }
  errno = saved_errno;
}

void NoteResize(int) {
  const int saved_errno = errno;
  const char byte = 'w';
  [[maybe_unused]] const ssize_t ignored = write(g_restore.resize_write_fd, &byte, 1);
  errno = saved_errno;
}

}  // namespace

TerminalRestore::TerminalRestore() {
  if (g_restore.installed.exchange(true)) {
    throw std::logic_error("only one TerminalRestore at a time");
  }
  int fds[2];
  if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) {
    g_restore.installed = false;
    throw std::system_error(errno, std::generic_category(), "pipe");
  }
  resize_read_fd_ = fds[0];
  g_restore.resize_write_fd = fds[1];

  OnEnding(EndingStep::kRestoreScreen, RestoreOnEnding);
  struct sigaction resize {};
  sigemptyset(&resize.sa_mask);
  resize.sa_handler = NoteResize;
  resize.sa_flags = SA_RESTART;
  sigaction(SIGWINCH, &resize, &g_restore.previous_winch);
  struct sigaction suspend {};
  sigemptyset(&suspend.sa_mask);
  suspend.sa_handler = Suspend;
  suspend.sa_flags = SA_RESTART | SA_ONSTACK;
  sigaction(SIGTSTP, &suspend, &g_restore.previous_tstp);
}

TerminalRestore::~TerminalRestore() {
  Disarm();
  OnEnding(EndingStep::kRestoreScreen, nullptr);
  sigaction(SIGWINCH, &g_restore.previous_winch, nullptr);
  sigaction(SIGTSTP, &g_restore.previous_tstp, nullptr);
  if (g_restore.own_output_fd >= 0) close(g_restore.own_output_fd);
  g_restore.own_output_fd = -1;
  close(resize_read_fd_);
  close(g_restore.resize_write_fd);
  g_restore.resize_write_fd = -1;
  g_restore.installed = false;
}

void TerminalRestore::Arm(int input_fd, const termios& modes, int output_fd,
                          std::string_view restore_bytes) {
  if (restore_bytes.size() > sizeof g_restore.bytes) {
    throw std::length_error("terminal restore sequence too long");
  }
  Disarm();
  g_restore.input_fd = input_fd;
  g_restore.output_fd = output_fd;
  if (g_restore.own_output_fd >= 0) close(g_restore.own_output_fd);
  g_restore.own_output_fd = OpenNonBlockingWriter(output_fd);
  g_restore.modes = modes;
  std::memcpy(g_restore.bytes, restore_bytes.data(), restore_bytes.size());
  g_restore.length = restore_bytes.size();
  g_restore.armed = true;
}

void TerminalRestore::ArmResume(const termios& program_modes, std::string_view resume_bytes) {
  if (resume_bytes.size() > sizeof g_restore.resume_bytes) {
    throw std::length_error("terminal resume sequence too long");
  }
  g_restore.resume_armed = false;
  g_restore.program_modes = program_modes;
  std::memcpy(g_restore.resume_bytes, resume_bytes.data(), resume_bytes.size());
  g_restore.resume_length = resume_bytes.size();
  g_restore.resume_armed = true;
}

void TerminalRestore::Disarm() {
  g_restore.armed = false;
  g_restore.resume_armed = false;
}

bool TerminalRestore::TakeResize() {
  bool resized = false;
  char buffer[64];
  while (read(resize_read_fd_, buffer, sizeof buffer) > 0) resized = true;
  return resized;
}
