#pragma once

// Signals sent to the program (break, SIGTERM, SIGHUP, a window resize) are for the program's
// own thread, whose handlers restore the terminal. Every other thread is born with them blocked:
// a thread started while one of these is in scope inherits that (SDL's audio thread, and every
// thread of the program's own through StartWithSignalsBlocked).
// Replacing a file holds them back too, through EndingsHeld (system/ending_signals.h), so its
// steps happen as one as far as a handler can tell.
// Faults stay unblocked: they belong to the thread that caused them.

#include <signal.h>

#include <thread>
#include <utility>

class ProgramSignalsBlocked {
 public:
  ProgramSignalsBlocked();
  ~ProgramSignalsBlocked();
  ProgramSignalsBlocked(const ProgramSignalsBlocked&) = delete;
  ProgramSignalsBlocked& operator=(const ProgramSignalsBlocked&) = delete;

 private:
  sigset_t previous_;
};

// Every thread of the program's own starts through this (a `Thread` is std::thread or
// std::jthread, made of `arguments`): a thread is born with the mask of the one that starts it,
// so it never takes a signal meant for the program's own thread, which may be holding them back.
template <typename Thread = std::thread, typename... Arguments>
Thread StartWithSignalsBlocked(Arguments&&... arguments) {
  const ProgramSignalsBlocked blocked;
  return Thread(std::forward<Arguments>(arguments)...);
}
