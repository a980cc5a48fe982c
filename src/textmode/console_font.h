#pragma once

// The 8 x 8 glyphs of the 256 code page 437 characters, as a PC draws them, taken from the Linux
// console fonts of the console-setup-linux and console-data packages. cp865-8x8 is the VGA font
// in code page 865 order, which is code page 437 but for three bytes; those three come from
// Uni2-VGA8 by its Unicode table (its other glyphs stand in approximations for many characters).

#include <array>
#include <cstdint>
#include <filesystem>

#include "textmode/psf_font.h"

inline constexpr int kGlyphWidth = 8;
inline constexpr int kGlyphHeight = 8;

// Row by row from the top; bit 7 is the leftmost pixel.
using Glyph = std::array<uint8_t, kGlyphHeight>;

struct ConsoleFont {
  std::array<Glyph, 256> glyphs{};
  bool Pixel(uint8_t character, int x, int y) const {
    return (glyphs[character][y] & (0x80 >> x)) != 0;
  }
};

inline const std::filesystem::path kUnicodeFontPath = "/usr/share/consolefonts/Uni2-VGA8.psf.gz";
inline const std::filesystem::path kCodePageFontPath = "/usr/share/consolefonts/cp865-8x8.psf.gz";

// Each character from `cp865_font` at its byte, but for the three where code page 865 differs,
// which come from `unicode_font` by their Unicode. Throws std::runtime_error when one of those
// three is not in the table or a font is not 8 x 8.
ConsoleFont BuildConsoleFont(const PsfFont& unicode_font, const PsfFont& cp865_font);

// Reads the two installed fonts; throws std::runtime_error naming the package when one is missing.
ConsoleFont LoadConsoleFont();
