#pragma once

struct Program;

// The first screen: start composing, help, thanks, or end. Returns when the user ends the program.
void MainMenu(Program& program);

// Start-up and the menu under the error trap; gives the exit status.
int RunProgram(Program& program);
