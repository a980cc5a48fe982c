/*
 * Turns a screenshot back into 80 x 50 text cells, all in the constructor: it samples 64 points
 * per cell, maps each to a palette colour, packs the lit ones into a glyph and looks that up in an
 * index made from the font. The other methods only read the finished cells. Whatever cannot be
 * recognised stays -1 and does not stop the reading.
 */
#include "window_screen.h"

#include <map>
#include <vector>

#include "textmode/palette.h"
#include "textmode/text_picture.h"
#include "virtual_screen.h"
#include "window/picture_scaler.h"

namespace {

// Each of the three channels may be off by up to 8, so a palette value of 170 takes 162 to 178.
// The first colour that fits wins, and -1 means none did.
int PaletteIndex(uint32_t rgb) {
  for (int colour = 0; colour < 16; ++colour) {
    const uint32_t want = VgaColour(colour);
    bool close = true;
    for (int shift = 0; shift < 24; shift += 8) {
      const int a = static_cast<int>(rgb >> shift & 0xFF);
      const int b = static_cast<int>(want >> shift & 0xFF);
      close = close && (a - b <= 8 && b - a <= 8);
    }
    if (close) return colour;
  }
  return -1;
}

// Glyph to character; where characters share a glyph, the printable one (a blank is 32).
std::map<Glyph, int> GlyphIndex(const ConsoleFont& font) {
  std::map<Glyph, int> index;
  // Counting down lets a lower byte replace a higher one until a printable one holds the place. If
  // 255, 32 and 0 share a glyph, 32 replaces 255 and then 0 cannot replace 32.
  for (int byte = 255; byte >= 0; --byte) {
    auto [at, fresh] = index.emplace(font.glyphs[byte], byte);
    if (!fresh && !(at->second >= 32 && at->second < 127)) at->second = byte;
  }
  return index;
}

}  // namespace

WindowScreen::WindowScreen(const RgbImage& image, const ConsoleFont& font) {
  // Built from the font of the first call and kept for the whole process, so every later call must
  // pass the same font.
  static const std::map<Glyph, int>* const glyphs = new std::map<Glyph, int>(GlyphIndex(font));
  const PixelRect rect = PictureRect(image.width, image.height);
  auto sample = [&](int px, int py) {
    // The half aims at the middle of a picture pixel: at double width, pixel 3 covers offsets 6
    // and 7, and 3.5 * 2 gives 7.
    const int x = rect.x + static_cast<int>((px + 0.5) * rect.width / kPictureWidth);
    const int y = rect.y + static_cast<int>((py + 0.5) * rect.height / kPictureHeight);
    return PaletteIndex(image.At(x, y));
  };
  for (int row = 1; row <= 50; ++row) {
    for (int column = 1; column <= 80; ++column) {
      SeenCell& cell = cells_[(row - 1) * 80 + column - 1];
      int colours[8][8];
      std::map<int, int> counts;
      for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
          colours[y][x] = sample((column - 1) * 8 + x, (row - 1) * 8 + y);
          ++counts[colours[y][x]];
        }
      }
      // The program draws on black; a cell of one other colour is a full block.
      cell.background = counts.count(0) ? 0 : -1;
      // A cell that is all black never sets this, so a blank keeps foreground -1.
      for (const auto& [colour, count] : counts) {
        if (colour != 0) cell.foreground = colour;
      }
      // A character has one colour on black, so a third colour or one off the palette means no
      // character can be read here.
      if (counts.size() > 2 || counts.count(-1)) {
        cell.foreground = -1;
        continue;
      }
      Glyph glyph{};
      for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
          // The leftmost pixel is the highest bit: a row lit only at both ends gives 0x81.
          if (colours[y][x] != 0) glyph[y] |= static_cast<uint8_t>(0x80 >> x);
        }
      }
      // The exact match comes first, so a glyph whose own bottom rows are solid is not taken for
      // one under the cursor.
      if (const auto found = glyphs->find(glyph); found != glyphs->end()) {
        cell.character = found->second;
        continue;
      }
      // Not a glyph: a glyph with the cursor's underline over its bottom rows. Its top rows
      // tell which; a printable character is the likelier one.
      if (glyph[6] != 0xFF || glyph[7] != 0xFF) continue;
      // The second pass matters only if no printable shape fitted, since the first match fills
      // `character` and later ones are ignored.
      for (const bool printable_only : {true, false}) {
        for (const auto& [shape, character] : *glyphs) {
          if (printable_only && (character < 32 || character >= 127)) continue;
          bool same = true;
          for (int y = 0; y < kCursorFirstRow && same; ++y) same = shape[y] == glyph[y];
          if (same && cell.character < 0) {
            cell.character = character;
            cell.underline = true;
          }
        }
      }
    }
  }
}

std::string WindowScreen::RowText(int row) const {
  std::string text;
  for (int column = 1; column <= 80; ++column) {
    const int character = At(row, column).character;
    text += character < 0 ? '?' : static_cast<char>(character);
  }
  // On a blank row the search gives npos, and adding 1 wraps it to 0, which yields an empty
  // string.
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

// Searches from the top left, row by row, and returns the first underlined cell.
std::optional<std::pair<int, int>> WindowScreen::Cursor() const {
  for (int row = 1; row <= 50; ++row) {
    for (int column = 1; column <= 80; ++column) {
      if (At(row, column).underline) return std::pair{row, column};
    }
  }
  return std::nullopt;
}

std::string WindowScreen::Dump() const {
  std::string dump;
  for (int row = 1; row <= 50; ++row) {
    const std::string text = RowText(row);
    // Blank rows are left out, but the others keep their own row numbers.
    if (text.empty()) continue;
    dump += std::to_string(row) + ": " + Cp437ToUtf8(text) + "\n";
  }
  return dump;
}
