#pragma once

// Bytes of a song or a name on a line for a terminal (standard error): a control byte would act
// on the terminal instead of showing (ESC c resets it, ESC [8m hides what follows), so every byte
// but printable ASCII and whole UTF-8 characters of printable code points is shown as \ooo.

#include <string>
#include <string_view>

std::string SafeForTerminal(std::string_view bytes);
