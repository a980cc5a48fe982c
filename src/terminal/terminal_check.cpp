/*
 * Asks about standard input, then standard output, then the terminal's type, and returns the first
 * reason against running.
 */
#include "terminal/terminal_check.h"

#include <unistd.h>

#include "terminal/terminfo.h"

std::string TerminalRefusal() {
  if (!isatty(STDIN_FILENO)) return "standard input is not a terminal; run lurutin in a terminal";
  if (!isatty(STDOUT_FILENO)) {
    return "standard output is not a terminal; run lurutin in a terminal";
  }
  return TerminfoRefusal(STDOUT_FILENO);
}
