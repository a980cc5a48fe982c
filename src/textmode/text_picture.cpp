/*
 * Renders the text screen into a pixel buffer: first every cell, then the cursor over them. The
 * blink phase is passed in, so the same arguments give the same picture, and ScreenBlinks tells
 * whether a new phase could alter it.
 */
#include "textmode/text_picture.h"

#include <algorithm>

#include "textmode/palette.h"

namespace {

bool Blinks(const ScreenCell& cell) {
  return cell.foreground >= 16;
}

}  // namespace

void DrawPicture(const Framebuffer& screen, const ConsoleFont& font, TextCursor cursor,
                 BlinkPhase phase, Picture& picture) {
  // Old contents need no clearing, because the loops below write every pixel.
  picture.resize(static_cast<size_t>(kPictureWidth) * kPictureHeight);
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      const ScreenCell& cell = screen.At(row, column);
      const uint32_t ink = VgaColour(cell.foreground);
      const uint32_t paper = VgaColour(cell.background & 7);
      const bool drawn = !Blinks(cell) || phase.text_shown;
      // Rows and columns count from 1: row 2, column 3 starts at pixel 8 * 640 + 16 = 5136.
      uint32_t* origin = &picture[static_cast<size_t>((row - 1) * kGlyphHeight) * kPictureWidth +
                                  (column - 1) * kGlyphWidth];
      for (int y = 0; y < kGlyphHeight; ++y) {
        uint32_t* line = origin + static_cast<size_t>(y) * kPictureWidth;
        for (int x = 0; x < kGlyphWidth; ++x) {
          line[x] = drawn && font.Pixel(cell.character, x, y) ? ink : paper;
        }
      }
    }
  }
  if (!cursor.visible || !phase.cursor_shown) return;
  // Only the column is clamped, for the cursor waiting past the last column; the row must already
  // lie on the screen.
  const int column = std::min(cursor.column, kScreenColumns);
  const uint32_t ink = VgaColour(screen.At(cursor.row, column).foreground);
  for (int y = kCursorFirstRow; y < kGlyphHeight; ++y) {
    uint32_t* line =
        &picture[static_cast<size_t>((cursor.row - 1) * kGlyphHeight + y) * kPictureWidth +
                 (column - 1) * kGlyphWidth];
    std::fill(line, line + kGlyphWidth, ink);
  }
}

// Flips the 24 colour bits and leaves the top byte alone; a second call restores the picture.
void ReverseColours(Picture& picture) {
  for (uint32_t& pixel : picture) pixel ^= 0xFFFFFF;
}

// A visible cursor settles it without searching the cells.
bool ScreenBlinks(const Framebuffer& screen, TextCursor cursor) {
  return cursor.visible || std::any_of(screen.cells.begin(), screen.cells.end(), Blinks);
}
