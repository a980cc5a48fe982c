/*
 * Lets an explicit request decide first and turns to the terminal and the display only without
 * one; the one-argument form passes this process's own state to the other, which reads nothing
 * itself.
 */
#include "app/back_end_choice.h"

#include <unistd.h>

#include <cstdlib>

BackEnd ChooseBackEnd(CommandLine::Screen asked, bool on_terminal, bool display_available) {
  switch (asked) {
    case CommandLine::Screen::kWindow:
      return BackEnd::Window;
    case CommandLine::Screen::kTerminal:
      return BackEnd::Terminal;
    case CommandLine::Screen::kChoose:
      break;
  }
  return on_terminal || !display_available ? BackEnd::Terminal : BackEnd::Window;
}

BackEnd ChooseBackEnd(CommandLine::Screen asked) {
  return ChooseBackEnd(asked, isatty(STDIN_FILENO) && isatty(STDOUT_FILENO), DisplayAvailable());
}

bool DisplayAvailable() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    // A variable set to an empty text counts as unset.
    if (value != nullptr && *value != '\0') return true;
  }
  return false;
}
