#pragma once

// The 16 text colours of the PC against the terminal's 16 (ANSI) colours. The PC counts blue,
// green, red as bits 1, 2, 4; ANSI the other way round (red 1, green 2, blue 4). Both put the
// bright colours at 8-15.

inline constexpr int kAnsiOfPcColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Colour 0-15 of the PC to 0-15 of the terminal.
constexpr int AnsiColour(int pc_colour) {
  return kAnsiOfPcColour[pc_colour & 7] + (pc_colour & 8);
}

// The way back; the mapping swaps red and blue, so it is its own inverse.
constexpr int PcColour(int ansi_colour) {
  return AnsiColour(ansi_colour);
}

static_assert(AnsiColour(4) == 1 && AnsiColour(1) == 4 && AnsiColour(2) == 2);
static_assert(AnsiColour(8) == 8 && AnsiColour(12) == 9 && AnsiColour(14) == 11);
