#pragma once

// A screenshot of the program's window read back as the text screen it shows: each cell's
// character (by the font's own glyphs), colours and the cursor's underline, found by sampling the
// middle of each of the cell's 8 x 8 pixels where the window scales the picture.

#include <array>
#include <optional>
#include <string>

#include "textmode/console_font.h"
#include "xwd_image.h"

struct SeenCell {
  int character = -1;   // code page 437, -1 for a pattern no character has
  int foreground = -1;  // 0-15; -1 for a blank cell, or a colour off the palette
  int background = -1;
  bool underline = false;  // the cursor
};

class WindowScreen {
 public:
  WindowScreen(const RgbImage& image, const ConsoleFont& font);

  const SeenCell& At(int row, int column) const { return cells_[(row - 1) * 80 + column - 1]; }
  // The row's characters, trailing blanks dropped; '?' where a cell shows no character.
  std::string RowText(int row) const;
  int ForegroundAt(int row, int column) const { return At(row, column).foreground; }
  // Where the underline of the cursor shows, if anywhere.
  std::optional<std::pair<int, int>> Cursor() const;
  // Every row, for failure messages.
  std::string Dump() const;

 private:
  std::array<SeenCell, 80 * 50> cells_;
};
