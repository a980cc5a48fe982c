#pragma once

#include <functional>

struct Program;

// The first screen: start composing, help, thanks, or end. Returns when the user ends the program.
void MainMenu(Program& program);

// Start-up and the menu under the error trap; gives the exit status.
int RunProgram(Program& program);
// The same with another first screen in place of the menu.
int RunProgram(Program& program, const std::function<void(Program&)>& first_screen);
