#include "app/vga_font.h"

#include <gtest/gtest.h>

#include "textmode/console_font.h"

namespace {

// The font compiled in is the one the console fonts give, glyph for glyph: the window looks the
// same whether the fonts are installed or not.
TEST(VgaFont, IsTheInstalledConsoleFontsGlyphForGlyph) {
  const ConsoleFont installed = LoadConsoleFont();
  const ConsoleFont& compiled = VgaFont();
  for (int byte = 0; byte < 256; ++byte) {
    EXPECT_EQ(compiled.glyphs[static_cast<size_t>(byte)],
              installed.glyphs[static_cast<size_t>(byte)])
        << "byte " << byte;
  }
}

}  // namespace
