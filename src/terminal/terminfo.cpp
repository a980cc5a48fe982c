#include "terminal/terminfo.h"

#include <curses.h>
#include <term.h>

#include <cstdlib>
#include <cstring>

namespace {

// The padding marks ("$<5>") only matter to slow terminals.
std::string WithoutPadding(const char* value) {
  std::string text;
  for (const char* p = value; *p != '\0'; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* end = std::strchr(p, '>');
      if (end != nullptr) {
        p = end;
        continue;
      }
    }
    text += *p;
  }
  return text;
}

}  // namespace

bool LoadTerminfo(int output_fd, std::string& error) {
  int status = 0;
  if (setupterm(nullptr, output_fd, &status) == OK) return true;
  const char* term = std::getenv("TERM");
  error = std::string("unknown terminal type: ") + (term ? term : "(unset)");
  return false;
}

void UnloadTerminfo() {
  if (cur_term != nullptr) del_curterm(cur_term);
}

const char* TerminfoRawString(const char* name) {
  const char* value = tigetstr(name);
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
