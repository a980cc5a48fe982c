#pragma once

// The screen as the VGA draws it: 80 x 50 cells of 8 x 8 pixels, 640 x 400 in all, one
// 0xRRGGBB value a pixel, row after row.

#include <cstdint>
#include <vector>

#include "console/screen.h"
#include "textmode/blink.h"
#include "textmode/console_font.h"

inline constexpr int kPictureWidth = kScreenColumns * kGlyphWidth;
inline constexpr int kPictureHeight = kScreenRows * kGlyphHeight;

struct TextCursor {
  int row = 1;
  int column = 1;  // 81 shows in column 80
  bool visible = false;
};

// The cursor is an underline over the cell's two bottom pixel rows, in the cell's colour.
inline constexpr int kCursorFirstRow = 6;

using Picture = std::vector<uint32_t>;  // kPictureWidth * kPictureHeight

// Draws every cell: its glyph in its foreground colour (a blinking one only while the phase shows
// text) on its background colour, then the cursor while the phase shows it.
void DrawPicture(const Framebuffer& screen, const ConsoleFont& font, TextCursor cursor,
                 BlinkPhase phase, Picture& picture);

// The visible bell: the picture in reverse colours for about as long as a terminal flashes.
inline constexpr int kBellFlashMs = 100;
void ReverseColours(Picture& picture);

// Whether anything on this screen changes with the blink phase.
bool ScreenBlinks(const Framebuffer& screen, TextCursor cursor);
