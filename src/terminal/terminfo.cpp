/*
 * Works on the one description the terminfo library holds as current, cur_term. Load sets it up
 * from TERM and the lookups read from it, so they need a successful LoadTerminfo first;
 * TerminfoRefusal runs the same check and then puts the earlier description back. The library's
 * different failure values come out of each lookup as one.
 */
#include "terminal/terminfo.h"

#include <curses.h>
#include <term.h>

#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* kExample = "such as xterm-256color";

// The padding marks ("$<5>") only matter to slow terminals.
std::string WithoutPadding(const char* value) {
  std::string text;
  for (const char* p = value; *p != '\0'; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* end = std::strchr(p, '>');
      if (end != nullptr) {
        // The loop's own step then passes the ">", so "ab$<5>c" gives "abc"; a "$<" that is never
        // closed stays as text.
        p = end;
        continue;
      }
    }
    text += *p;
  }
  return text;
}

// Makes the description of $TERM the current one; empty, or why it cannot serve (and then none
// of it stays loaded).
std::string Load(int output_fd) {
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') {
    return std::string("TERM is not set; it must name the terminal's type, ") + kExample;
  }
  const std::string type = term;
  int status = 0;
  // Given a place for the status, setupterm returns ERR instead of printing a message and exiting.
  if (setupterm(term, output_fd, &status) != OK) {
    if (status == -1) return "no terminfo database found; lurutin needs it to use the terminal";
    return "unknown terminal type '" + type + "' in TERM; it must name a type that terminfo " +
           "describes, " + kExample;
  }
  const char* move_to = TerminfoRawString("cup");
  if (move_to == nullptr || *move_to == '\0') {
    UnloadTerminfo();
    return "the terminal type '" + type +
           "' cannot place the cursor; lurutin needs one that can, " + kExample;
  }
  return {};
}

}  // namespace

bool LoadTerminfo(int output_fd, std::string& error) {
  error = Load(output_fd);
  return error.empty();
}

std::string TerminfoRefusal(int output_fd) {
  TERMINAL* const before = cur_term;
  const std::string refusal = Load(output_fd);
  // set_curterm hands back the description that Load left current. It is freed only when it is not
  // the earlier one, which a failed load may leave in place.
  TERMINAL* const checked = set_curterm(before);
  if (checked != nullptr && checked != before) del_curterm(checked);
  return refusal;
}

void UnloadTerminfo() {
  if (cur_term != nullptr) del_curterm(cur_term);
}

const char* TerminfoRawString(const char* name) {
  const char* value = tigetstr(name);
  // Null means the terminal lacks the capability, -1 that the name is no string capability.
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return nullptr;
  return value;
}

std::string TerminfoString(const char* name) {
  const char* value = TerminfoRawString(name);
  return value != nullptr ? WithoutPadding(value) : std::string();
}

std::string TerminfoString(const char* name, int first, int second) {
  const char* value = TerminfoRawString(name);
  if (value == nullptr) return {};
  const char* expanded = tiparm(value, first, second);
  return expanded != nullptr ? WithoutPadding(expanded) : std::string();
}

int TerminfoNumber(const char* name) {
  const int value = tigetnum(name);
  return value >= 0 ? value : -1;
}

bool TerminfoFlag(const char* name) {
  return tigetflag(name) > 0;
}
