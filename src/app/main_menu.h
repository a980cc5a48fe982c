#pragma once

#include <functional>

#include "console/program_end.h"

struct Program;

// The first screen: start composing, help, thanks, or end. Returns when the user ends the program.
void MainMenu(Program& program);

// Start-up and the menu under the error trap: how the program ended, with the lines the ending
// showed (none for the user's own end keys).
ProgramEnd RunToEnd(Program& program);
// The same with another first screen in place of the menu.
ProgramEnd RunToEnd(Program& program, const std::function<void(Program&)>& first_screen);
// The menu's, the exit status alone.
int RunProgram(Program& program);
