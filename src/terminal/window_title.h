#pragma once

// The terminal window's title, where the terminal has one (terminfo's XT flag, as xterm and its
// kin have): the user's own title is pushed on the terminal's title stack at the start and
// popped back at the end, also when a signal ends the program.

#include <string>
#include <string_view>

inline constexpr std::string_view kPushTitle = "\x1b[22;0t";
inline constexpr std::string_view kPopTitle = "\x1b[23;0t";

// True when the terminal described by the current terminfo entry takes xterm's title sequences.
bool HasWindowTitle();

// The sequence that makes `cp437_title` the window's title, in the terminal's character set:
// UTF-8 when `utf8`, otherwise the locale's, with an ASCII stand-in for what it lacks.
std::string TitleSequence(std::string_view cp437_title, bool utf8);
