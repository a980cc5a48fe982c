#include "terminal/terminal_check.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <cstdlib>

namespace {

constexpr const char* kExample = "such as xterm-256color";

bool HasString(const char* capability) {
  const char* value = tigetstr(capability);
  return value != nullptr && value != reinterpret_cast<const char*>(-1) && *value != '\0';
}

}  // namespace

std::string TerminalRefusal() {
  if (!isatty(STDIN_FILENO)) return "standard input is not a terminal; run lurutin in a terminal";
  if (!isatty(STDOUT_FILENO)) {
    return "standard output is not a terminal; run lurutin in a terminal";
  }
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') {
    return std::string("TERM is not set; it must name the terminal's type, ") + kExample;
  }
  const std::string type = term;
  // Looked up on a description of its own, which curses forgets again before the real start.
  TERMINAL* const before = cur_term;
  int error = 0;
  if (setupterm(term, STDOUT_FILENO, &error) != OK) {
    set_curterm(before);
    if (error == -1) return "no terminfo database found; lurutin needs it to use the terminal";
    return "unknown terminal type '" + type + "' in TERM; it must name a type that terminfo " +
           "describes, " + kExample;
  }
  const bool places_cursor = HasString("cup");
  TERMINAL* const checked = set_curterm(before);
  del_curterm(checked);
  if (!places_cursor) {
    return "the terminal type '" + type +
           "' cannot place the cursor; lurutin needs one that can, " + kExample;
  }
  return {};
}
