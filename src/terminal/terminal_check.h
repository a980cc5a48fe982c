#pragma once

// Whether the program can run on the terminal it was started on, asked before anything else
// starts (the sound device included).

#include <string>

// Empty when it can; otherwise what is missing, as one line for standard error. The program
// needs standard input and output on a terminal whose type (TERM) the terminfo database
// describes and that can place the cursor.
std::string TerminalRefusal();
