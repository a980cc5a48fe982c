#pragma once

// The program's icon, drawn from the VGA font: the double note (byte 14) in the editor's green
// on black. The window shows it, and the icon files the desktop uses are made from it.

#include <cstdint>
#include <string>
#include <vector>

#include "textmode/console_font.h"

struct SDL_Window;
struct SdlVideoLibrary;

// `size` x `size` pixels, 0xRRGGBB row after row; `size` a multiple of 8.
std::vector<uint32_t> ProgramIcon(const ConsoleFont& font, int size);

// The same picture as an SVG document: one square for each lit pixel of the glyph.
std::string ProgramIconSvg(const ConsoleFont& font);

// The window's icon, for the window manager and the task bar; a failure only leaves SDL's own.
void SetProgramIcon(const SdlVideoLibrary& sdl, SDL_Window* window, const ConsoleFont& font);
