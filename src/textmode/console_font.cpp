/*
 * Builds the 256-glyph screen font out of two parsed console fonts. Loading reads and parses both
 * files, then the building step checks their sizes, copies one font whole and replaces the few
 * glyphs whose code page differs. Failures at any step leave as std::runtime_error.
 */
#include "textmode/console_font.h"

#include <stdexcept>
#include <string>

#include "text/cp437.h"
#include "textmode/gzip_file.h"

namespace {

// Where code page 865 differs from 437: o and O with a stroke and the currency sign, where 437
// has the cent sign, the yen sign and the right guillemet.
constexpr uint8_t kCp865Differences[] = {0x9B, 0x9D, 0xAF};

Glyph GlyphOf(const PsfFont& font, int index) {
  Glyph glyph{};
  for (int y = 0; y < kGlyphHeight; ++y) {
    // One byte per row holds only for fonts 8 pixels wide, so CheckSize has to pass before this
    // indexing is right.
    glyph[y] = font.bitmaps[static_cast<size_t>(index * kGlyphHeight + y)];
  }
  return glyph;
}

void CheckSize(const PsfFont& font, const char* name) {
  // A font may hold more than 256 glyphs, but fewer would let the copy of bytes 0-255 read past
  // its bitmaps.
  if (font.width != kGlyphWidth || font.height != kGlyphHeight || font.glyph_count < 256) {
    throw std::runtime_error(std::string("console font ") + name + " is not an 8 x 8 font");
  }
}

PsfFont LoadFont(const std::filesystem::path& path, const char* package) {
  try {
    return ParsePsfFont(ReadMaybeGzippedFile(path));
  } catch (const std::runtime_error& error) {
    // Rethrown with the package name added, so that the user learns what to install.
    throw std::runtime_error(std::string(error.what()) + " (from the package " + package + ")");
  }
}

}  // namespace

ConsoleFont BuildConsoleFont(const PsfFont& unicode_font, const PsfFont& cp865_font) {
  CheckSize(unicode_font, "with the Unicode table");
  CheckSize(cp865_font, "in code page 865 order");
  ConsoleFont font;
  for (int byte = 0; byte < 256; ++byte) font.glyphs[byte] = GlyphOf(cp865_font, byte);
  for (const uint8_t byte : kCp865Differences) {
    // The lookup goes through Unicode because a glyph's position in this font says nothing about
    // its code page 437 byte.
    const auto found = unicode_font.unicode.find(Cp437ToUnicode(byte));
    if (found == unicode_font.unicode.end()) {
      throw std::runtime_error("no glyph for code page 437 byte " + std::to_string(byte));
    }
    font.glyphs[byte] = GlyphOf(unicode_font, found->second);
  }
  return font;
}

ConsoleFont LoadConsoleFont() {
  return BuildConsoleFont(LoadFont(kUnicodeFontPath, "console-setup-linux"),
                          LoadFont(kCodePageFontPath, "console-data"));
}
