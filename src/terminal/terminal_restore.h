#pragma once

// Puts the terminal back when the program dies of a signal (every signal that ends a process by
// default: SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGUSR1, SIGALRM, SIGPIPE and the rest, and the
// crashes SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL), then lets the signal end the process as it
// would have without a handler. A handler may do next to nothing, so the bytes to write and the
// modes to set are handed over beforehand.
//
// A stop request (SIGTSTP) puts the terminal back the same way, stops, and on continuing takes
// the terminal over again and reports a window-size change, so that everything is drawn anew.
//
// These handlers are the program's one piece of process-wide state: a signal reaches no object.
// Only one TerminalRestore may exist at a time. While it does, window-size changes (SIGWINCH)
// are reported through a descriptor to poll, since SIGWINCH is taken by the same table.

#include <termios.h>

#include <string_view>

// What those handlers do besides putting the terminal back (null: nothing). The first act runs
// before the terminal is touched, so that what must not be lost is kept even when the terminal
// takes no more output; the last act once it is back, before the process ends. They run inside
// a signal handler, so they may only make async-signal-safe calls on memory prepared beforehand.
void SetActsOnSignal(void (*first)(), void (*last)());

class TerminalRestore {
 public:
  // Installs the handlers; until Arm, a signal only ends the process.
  TerminalRestore();
  ~TerminalRestore();  // the handlers that were there before come back
  TerminalRestore(const TerminalRestore&) = delete;
  TerminalRestore& operator=(const TerminalRestore&) = delete;

  // From now on a fatal signal writes `restore_bytes` to `output_fd` and sets `modes` on
  // `input_fd` before the process ends. Output the terminal has not taken yet is dropped, and
  // the writing is given up after a short time: a terminal that reads nothing cannot hold the
  // ending up.
  void Arm(int input_fd, const termios& modes, int output_fd, std::string_view restore_bytes);
  // After a stop the program's own modes and these bytes take the terminal over again.
  void ArmResume(const termios& program_modes, std::string_view resume_bytes);
  void Disarm();

  // Readable after the window changed size; TakeResize empties it.
  int ResizeFd() const { return resize_read_fd_; }
  // True when the window changed size since the last call.
  bool TakeResize();

 private:
  int resize_read_fd_ = -1;
};
