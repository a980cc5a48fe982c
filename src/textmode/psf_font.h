#pragma once

// Linux console fonts (PSF version 1 and 2), as the console-setup and console-data packages ship
// them, usually gzipped: the glyph bitmaps and, where the font has one, its Unicode table.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

struct PsfFont {
  int width = 0;
  int height = 0;
  int glyph_count = 0;
  int bytes_per_row = 0;
  std::vector<uint8_t> bitmaps;     // glyph after glyph, rows top first, bits left first
  std::map<char32_t, int> unicode;  // character -> glyph; empty for a font without a table
  bool Pixel(int glyph, int x, int y) const {
    const uint8_t byte = bitmaps[(glyph * height + y) * bytes_per_row + x / 8];
    return (byte & (0x80 >> (x % 8))) != 0;
  }
};

// Throws std::runtime_error for data that is not a whole PSF font.
PsfFont ParsePsfFont(std::string_view data);
