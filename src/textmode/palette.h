#pragma once

// The 16 text colours of the VGA, as 0xRRGGBB: 0 black, 1 blue, 2 green, 3 cyan, 4 red,
// 5 magenta, 6 brown, 7 light grey, 8 dark grey, 9-15 the bright ones, 15 white.

#include <cstdint>

// Colours 16-31 are 0-15 blinking: the colour of `index` & 15.
uint32_t VgaColour(int index);
