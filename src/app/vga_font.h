#pragma once

// The window's font compiled into the program, so that running it needs no console font package:
// the glyphs LoadConsoleFont reads from the installed console fonts, written into a source file
// at build time by lurutin_font_source.

#include "textmode/console_font.h"

const ConsoleFont& VgaFont();
