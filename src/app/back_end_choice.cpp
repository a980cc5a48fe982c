#include "app/back_end_choice.h"

#include <unistd.h>

#include <cstdlib>

BackEnd ChooseBackEnd(const std::vector<std::string_view>& arguments, bool on_terminal,
                      bool display_available) {
  BackEnd chosen = on_terminal || !display_available ? BackEnd::Terminal : BackEnd::Window;
  for (std::string_view argument : arguments) {
    if (argument == "--window") chosen = BackEnd::Window;
    if (argument == "--terminal") chosen = BackEnd::Terminal;
  }
  return chosen;
}

BackEnd ChooseBackEnd(int argc, char** argv) {
  const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  return ChooseBackEnd(arguments, isatty(STDIN_FILENO) && isatty(STDOUT_FILENO),
                       DisplayAvailable());
}

bool DisplayAvailable() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return true;
  }
  return false;
}
