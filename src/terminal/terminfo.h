#pragma once

// The terminal's description from the terminfo database, for the one terminal this program
// drives. Kept apart so that no other file sees the macros of <term.h>.

#include <string>

// Loads the description of $TERM for `output_fd`; false, with the reason as one line for the
// user, when there is none or the terminal it describes cannot place the cursor.
bool LoadTerminfo(int output_fd, std::string& error);
// The same look on a description of its own, forgotten again at once, so that curses starts
// afresh later: empty when LoadTerminfo would succeed, otherwise its reason.
std::string TerminfoRefusal(int output_fd);
void UnloadTerminfo();

// A string capability with its padding marks removed, or "" when the terminal has none.
std::string TerminfoString(const char* name);
// The same with one or two numbers put in (cup, setaf).
std::string TerminfoString(const char* name, int first, int second = 0);
// The string as the database holds it, padding and all; null when missing.
const char* TerminfoRawString(const char* name);
// A number capability, or -1.
int TerminfoNumber(const char* name);
bool TerminfoFlag(const char* name);
