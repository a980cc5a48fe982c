#pragma once

// Where the program shows its screen: on the terminal it was started from, or in a window of
// its own.

#include <string_view>
#include <vector>

enum class BackEnd { Terminal, Window };

// --window and --terminal choose (the last one given wins); without either, the terminal when
// standard input and output are one, else the window when there is a display to open it on.
BackEnd ChooseBackEnd(const std::vector<std::string_view>& arguments, bool on_terminal,
                      bool display_available);
// The same for this process: its arguments, its standard input and output, its environment.
BackEnd ChooseBackEnd(int argc, char** argv);

// DISPLAY or WAYLAND_DISPLAY names a display.
bool DisplayAvailable();
