#pragma once

// A song named on the command line that cannot be opened, when the screen is a window: started
// from a file manager, nobody sees standard error, so the window shows the reason until a key.

#include <string_view>

#include "console/screen.h"
#include "console/terminal.h"

// `line` (the host's UTF-8, as standard error gets it) from the top row on, wrapped at the
// screen's edge, each character code page 437 has in its place and '?' for the rest; below it,
// after a blank row, that any key ends the program.
Framebuffer RefusalScreen(std::string_view line);

// Shows RefusalScreen(line) until a key or typed text arrives.
void ShowRefusalUntilKey(Terminal& terminal, std::string_view line);
