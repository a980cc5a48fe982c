#pragma once

// While the program owns the terminal, no library may write onto its screen or into the user's
// standard error (ALSA and the sound servers' client libraries complain when a machine has no
// sound card). Standard error is pointed at /dev/null until Restore or destruction; the
// program's own last lines go to Fd(), the real one.
class QuietStderr {
 public:
  QuietStderr();
  ~QuietStderr();
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;
  void Restore();
  // The real standard error, also while it is quiet.
  int Fd() const;

 private:
  int saved_fd_ = -1;
};
