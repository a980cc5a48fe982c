#pragma once

#include <string>
#include <vector>

// Leaves the program from deep inside a command (the end keys, a break) with this exit status.
// `last_words` are the lines the ending showed, repeated on standard error once the screen is
// gone; only the user's own end keys leave none, and only they let an unsaved song go.
struct ProgramEnd {
  int status;
  std::vector<std::string> last_words = {};
};
