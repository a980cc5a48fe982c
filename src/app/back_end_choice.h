#pragma once

// Where the program shows its screen: on the terminal it was started from, or in a window of
// its own.

#include "app/command_line.h"

enum class BackEnd { Terminal, Window };

// What the command line asked for; without --window or --terminal, the terminal when standard
// input and output are one, else the window when there is a display to open it on.
BackEnd ChooseBackEnd(CommandLine::Screen asked, bool on_terminal, bool display_available);
// The same for this process: its standard input and output, its environment.
BackEnd ChooseBackEnd(CommandLine::Screen asked);

// DISPLAY or WAYLAND_DISPLAY names a display.
bool DisplayAvailable();
