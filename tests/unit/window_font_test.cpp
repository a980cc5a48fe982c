#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "text/cp437.h"
#include "textmode/console_font.h"
#include "textmode/gzip_file.h"
#include "textmode/psf_font.h"

namespace {

// A PSF1 font of 256 8 x 8 glyphs, glyph g filled with the byte g, and a Unicode table that
// gives glyph g the character `first + g`, except glyph 1, which also has a sequence.
std::string Psf1(char32_t first, bool with_table = true) {
  std::string data = {0x36, 0x04, static_cast<char>(with_table ? 0x02 : 0x00), 8};
  for (int glyph = 0; glyph < 256; ++glyph) data.append(8, static_cast<char>(glyph));
  if (!with_table) return data;
  auto put = [&data](uint16_t value) {
    data += static_cast<char>(value & 0xFF);
    data += static_cast<char>(value >> 8);
  };
  for (int glyph = 0; glyph < 256; ++glyph) {
    put(static_cast<uint16_t>(first + glyph));
    if (glyph == 1) {
      put(0xFFFE);
      put(0x0041);
      put(0x0301);
    }
    put(0xFFFF);
  }
  return data;
}

TEST(PsfFont, ReadsPsf1GlyphsAndTheFirstCharacterOfEachTableEntry) {
  const PsfFont font = ParsePsfFont(Psf1(0x100));
  EXPECT_EQ(font.width, 8);
  EXPECT_EQ(font.height, 8);
  EXPECT_EQ(font.glyph_count, 256);
  EXPECT_EQ(font.unicode.at(0x100), 0);
  EXPECT_EQ(font.unicode.at(0x1FF), 255);
  EXPECT_EQ(font.unicode.count(0x41), 0u) << "a character of a sequence is not the glyph's own";
  EXPECT_TRUE(font.Pixel(0x80, 0, 3));
  EXPECT_FALSE(font.Pixel(0x80, 1, 3));
  EXPECT_TRUE(font.Pixel(0x01, 7, 0));
}

TEST(PsfFont, ReadsPsf2WithAUtf8Table) {
  std::string data = {0x72, static_cast<char>(0xB5), 0x4A, static_cast<char>(0x86)};
  auto le32 = [&data](uint32_t value) {
    for (int i = 0; i < 4; ++i) data += static_cast<char>(value >> (8 * i) & 0xFF);
  };
  le32(0);   // version
  le32(32);  // header size
  le32(1);   // has a table
  le32(2);   // glyphs
  le32(16);  // bytes a glyph
  le32(16);  // height
  le32(8);   // width
  data.append(16, '\x01');
  data.append(16, '\x80');
  data +=
      "\xC3\xA4\xFF"
      "A\xE2\x94\x80\xFF";
  const PsfFont font = ParsePsfFont(data);
  EXPECT_EQ(font.height, 16);
  EXPECT_EQ(font.unicode.at(U'\u00E4'), 0);
  EXPECT_EQ(font.unicode.at(U'A'), 1);
  EXPECT_EQ(font.unicode.at(U'\u2500'), 1);
  EXPECT_TRUE(font.Pixel(1, 0, 15));
  EXPECT_TRUE(font.Pixel(0, 7, 0));
}

TEST(PsfFont, RefusesWhatIsNotAWholeFont) {
  const std::string whole = Psf1(0x100);
  for (const std::string& data : {std::string(), std::string("hello world"), whole.substr(0, 3),
                                  whole.substr(0, 4 + 255 * 8)}) {
    EXPECT_THROW(ParsePsfFont(data), std::runtime_error) << data.size() << " bytes";
  }
}

TEST(ConsoleFont, TakesTheCodePageFontAndOnlyThreeGlyphsByUnicode) {
  // The Unicode font would give every character a glyph of its own (glyph g filled with g + 1).
  PsfFont unicode_font = ParsePsfFont(Psf1(0x100));
  unicode_font.unicode.clear();
  for (int byte = 0; byte < 256; ++byte) {
    unicode_font.unicode[Cp437ToUnicode(static_cast<uint8_t>(byte))] = (byte + 1) % 256;
  }
  PsfFont cp865_font = ParsePsfFont(Psf1(0, false));
  for (uint8_t& row : cp865_font.bitmaps) row = static_cast<uint8_t>(~row);
  const ConsoleFont font = BuildConsoleFont(unicode_font, cp865_font);
  for (int byte = 0; byte < 256; ++byte) {
    const bool differs = byte == 0x9B || byte == 0x9D || byte == 0xAF;
    const auto expected = static_cast<uint8_t>(differs ? byte + 1 : ~byte);
    Glyph filled;
    filled.fill(expected);
    EXPECT_EQ(font.glyphs[byte], filled)
        << "byte " << byte << (differs ? " by its Unicode" : " from the code page font");
  }

  // Without the cent sign in the table there is no glyph for 0x9B: the font is refused.
  unicode_font.unicode.erase(U'\u00A2');
  EXPECT_THROW(BuildConsoleFont(unicode_font, cp865_font), std::runtime_error);
}

// The installed fonts: every glyph is the VGA font's where code pages 437 and 865 agree, and the
// other three are the Unicode font's cent sign, yen sign and right guillemet.
TEST(ConsoleFont, InstalledFontsDrawEveryCharacterAsTheVgaFont) {
  const PsfFont unicode_font = ParsePsfFont(ReadMaybeGzippedFile(kUnicodeFontPath));
  const PsfFont cp865_font = ParsePsfFont(ReadMaybeGzippedFile(kCodePageFontPath));
  const ConsoleFont font = LoadConsoleFont();
  for (int byte = 0; byte < 256; ++byte) {
    const auto character = static_cast<uint8_t>(byte);
    const bool differs = byte == 0x9B || byte == 0x9D || byte == 0xAF;
    const PsfFont& source = differs ? unicode_font : cp865_font;
    const int glyph = differs ? unicode_font.unicode.at(Cp437ToUnicode(character)) : byte;
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) {
        ASSERT_EQ(font.Pixel(character, x, y), source.Pixel(glyph, x, y))
            << "byte " << byte << " at " << x << "," << y;
      }
    }
  }
  // A few shapes a reader can check: the blank, the full block, the a with two dots, and the
  // double lines of the box-drawing characters, which differ from the single ones.
  EXPECT_EQ(font.glyphs[' '], Glyph{});
  EXPECT_EQ(font.glyphs[0xDB], Glyph({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
  EXPECT_NE(font.glyphs[0x84][0] | font.glyphs[0x84][1], 0) << "the dots above the a";
  EXPECT_NE(font.glyphs[0x84], font.glyphs['a']);
  EXPECT_NE(font.glyphs[0xCD], font.glyphs[0xC4]) << "double and single horizontal lines";
  EXPECT_NE(font.glyphs[0xE0], font.glyphs[0xE1]) << "alpha and sharp s";
}

}  // namespace
