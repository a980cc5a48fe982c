#include "text/cp437.h"

#include <gtest/gtest.h>

namespace {

TEST(Cp437, KnownCharacters) {
  struct Case {
    uint8_t byte;
    char32_t shown;
  };
  const Case cases[] = {
      {'A', U'A'},       {' ', U' '},       {'~', U'~'},       {0x84, U'\u00E4'}, {0x94, U'\u00F6'},
      {0x8E, U'\u00C4'}, {0x99, U'\u00D6'}, {0x80, U'\u00C7'}, {0x01, U'\u263A'}, {0x0D, U'\u266A'},
      {0x1F, U'\u25BC'}, {0x7F, U'\u2302'}, {0xB3, U'\u2502'}, {0xC9, U'\u2554'}, {0xDB, U'\u2588'},
      {0xE1, U'\u00DF'}, {0xE6, U'\u00B5'}, {0xFE, U'\u25A0'}, {0xFF, U'\u00A0'}, {0x00, U' '},
  };
  for (const Case& c : cases) {
    // A uint8_t would be printed as a character, so it is widened to show its number.
    EXPECT_EQ(Cp437ToUnicode(c.byte), c.shown) << "byte " << int{c.byte};
  }
}

// A slip in the table shows up as two bytes with one character, or a byte that would reach the
// terminal as a control code.
TEST(Cp437, EveryByteShowsAPrintableCharacterAndComesBack) {
  // Byte 0 is left out because it shows as a blank, as 0x20 does, and the way back gives 0x20.
  for (int byte = 1; byte < 256; ++byte) {
    const char32_t shown = Cp437ToUnicode(static_cast<uint8_t>(byte));
    EXPECT_GE(shown, U' ') << "byte " << byte;
    EXPECT_FALSE(shown >= 0x7F && shown <= 0x9F) << "byte " << byte;
    EXPECT_EQ(UnicodeToCp437(shown), byte) << "byte " << byte;
  }
  EXPECT_EQ(UnicodeToCp437(Cp437ToUnicode(0)), 0x20);
}

TEST(Cp437, CharactersOutsideTheCodePageHaveNoByte) {
  // Zero and the bell have no byte, although bytes 0 and 7 exist, since those show other
  // characters. 0x110000 is one past the last Unicode code point.
  for (char32_t code_point : {U'\0', U'\a', U'\x7F', U'\u0085', U'\u20AC', U'\u00E3', U'\U0001F600',
                              U'\U0010FFFF', char32_t{0x110000}}) {
    EXPECT_EQ(UnicodeToCp437(code_point), std::nullopt)
        << "U+" << std::hex << static_cast<uint32_t>(code_point);
  }
}

TEST(Cp437, AsciiStandInsArePrintable) {
  for (int byte = 0; byte < 256; ++byte) {
    const char stand_in = Cp437ToAscii(static_cast<uint8_t>(byte));
    EXPECT_TRUE(stand_in >= ' ' && stand_in <= '~') << "byte " << byte;
  }
  EXPECT_EQ(Cp437ToAscii(0x84), 'a');
  EXPECT_EQ(Cp437ToAscii(0x94), 'o');
  EXPECT_EQ(Cp437ToAscii(0x8E), 'A');
  // A printable ASCII byte stands for itself.
  EXPECT_EQ(Cp437ToAscii('Q'), 'Q');
}

}  // namespace
