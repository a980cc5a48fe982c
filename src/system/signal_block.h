#pragma once

// Signals sent to the program (break, SIGTERM, SIGHUP, a window resize) are for the program's
// own thread, whose handlers restore the terminal. Sound threads block them while one of these is
// in scope, and threads started meanwhile (SDL's audio thread, the silent clock) inherit that.
// Replacing a file holds them back too, so its steps happen as one as far as a handler can tell.
// Faults stay unblocked: they belong to the thread that caused them.

#include <signal.h>

class ProgramSignalsBlocked {
 public:
  ProgramSignalsBlocked();
  ~ProgramSignalsBlocked();
  ProgramSignalsBlocked(const ProgramSignalsBlocked&) = delete;
  ProgramSignalsBlocked& operator=(const ProgramSignalsBlocked&) = delete;

 private:
  sigset_t previous_;
};
