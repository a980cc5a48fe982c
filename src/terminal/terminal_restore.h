#pragma once

// Puts the terminal back when the program dies of a signal: the screen step of the program's
// endings (system/ending_signals.h), which end the process as the signal would have. A handler
// may do next to nothing, so the bytes to write and the modes to set are handed over beforehand.
//
// A stop request (SIGTSTP) puts the terminal back the same way, stops, and on continuing takes
// the terminal over again and reports a window-size change, so that everything is drawn anew.
//
// The step and these handlers are process-wide state: a signal reaches no object. Only one
// TerminalRestore may exist at a time. While it does, window-size changes (SIGWINCH) are
// reported through a descriptor to poll.

#include <termios.h>

#include <string_view>

class TerminalRestore {
 public:
  // Installs the handlers and the step; until Arm, an ending leaves the terminal as it is.
  TerminalRestore();
  ~TerminalRestore();  // the handlers that were there before come back, and the step goes
  TerminalRestore(const TerminalRestore&) = delete;
  TerminalRestore& operator=(const TerminalRestore&) = delete;

  // From now on an ending writes `restore_bytes` to `output_fd` and sets `modes` on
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
