#pragma once

// The notice shown while the window is too small for the screen: the size needed, the size
// found and how to leave, in as many words as the window has room for.

#include <string>
#include <vector>

#include "console/terminal.h"

// Code page 437 lines, none wider than the window; fewer lines than it has rows unless even the
// shortest wording does not fit. With `offer_window` (a display is there) one more line, where
// there is a row and the width for it, tells of the program's own window.
std::vector<std::string> SizeNoticeLines(TerminalSize needed, TerminalSize found,
                                         TerminalSize window, bool offer_window = false);
