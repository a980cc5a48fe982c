#include "system/file_signals.h"

#include <signal.h>

#include <initializer_list>

namespace {

void RemoveAndEnd(int signal_number) {
  RemovePendingTemporaryFile();
  // Blocked while this runs; with its default action back it ends the process on return.
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  sigaction(signal_number, &default_action, nullptr);
  raise(signal_number);
}

}  // namespace

void IgnoreFileSizeSignal() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGXFSZ, &ignore, nullptr);
}

void RemovePendingTemporaryFileOnEndingSignals() {
  struct sigaction action {};
  action.sa_handler = RemoveAndEnd;
  sigfillset(&action.sa_mask);
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    sigaction(signal_number, &action, nullptr);
  }
}
