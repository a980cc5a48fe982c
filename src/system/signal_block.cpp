/*
 * Holds back the calling thread's signals for an object's lifetime.
 */
#include "system/signal_block.h"

#include <pthread.h>

#include <initializer_list>

ProgramSignalsBlocked::ProgramSignalsBlocked() {
  sigset_t blocked;
  sigfillset(&blocked);
  for (const int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS}) {
    sigdelset(&blocked, fault);
  }
  pthread_sigmask(SIG_BLOCK, &blocked, &previous_);
}

ProgramSignalsBlocked::~ProgramSignalsBlocked() {
  // Restores the saved mask, so an inner block leaves an outer one intact.
  pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}
