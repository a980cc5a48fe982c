#pragma once

// While the program owns the terminal, sound libraries must not write onto its screen (ALSA
// complains on standard error when a machine has no sound card). When standard error is a
// terminal, it is pointed at /dev/null until Restore or destruction; otherwise it is left alone.
class QuietStderr {
 public:
  QuietStderr();
  ~QuietStderr();
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;
  void Restore();

 private:
  int saved_fd_ = -1;
};
