/*
 * Sets SIGXFSZ to SIG_IGN process-wide; programs started by exec inherit that.
 */
#include "songfile/save_signals.h"

#include <signal.h>

void IgnoreFileSizeSignal() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGXFSZ, &ignore, nullptr);
}
