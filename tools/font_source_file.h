#pragma once

// The source file of VgaFont, written from a font at build time by the window's and the page's
// generators (lurutin_font_source, page_font_source).

#include <functional>

#include "textmode/console_font.h"

// Writes the source of VgaFont holding `load`'s font to `target`, whole or not at all; reports a
// failure on stderr under `program`'s name. Returns the exit status: 0, or 1 when `load` throws or
// the file cannot be written.
int WriteFontSourceFile(const char* program, const char* target,
                        const std::function<ConsoleFont()>& load);
