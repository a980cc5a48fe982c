/*
 * Checks the lines that tell the user the window is too small. Two tests sweep all window sizes
 * from 1 x 1 to 80 x 50 for properties that hold at each one, and literal cases pin the exact
 * wording and line breaks at chosen sizes. Lines are compared as one joined string, which also
 * serves as the failure message.
 */
#include "terminal/size_notice.h"

#include <gtest/gtest.h>

namespace {

// The bar follows the last line too, so a missing, extra or empty line changes the result.
std::string Joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& line : lines) all += line + "|";
  return all;
}

// Whatever the window, the notice stays inside it and, where it has room at all, tells the
// sizes and the way out.
TEST(SizeNotice, FitsEveryWindowAndKeepsItsPoint) {
  const TerminalSize needed{80, 50};
  for (int columns = 1; columns <= 80; ++columns) {
    for (int rows = 1; rows <= 50; ++rows) {
      const std::vector<std::string> lines =
          SizeNoticeLines(needed, {columns, rows}, {columns, rows});
      const std::string all = Joined(lines);
      for (const std::string& line : lines) {
        // Text holds one byte per character (\x84 is a single one), so size() is the width in
        // columns.
        ASSERT_LE(static_cast<int>(line.size()), columns) << columns << "x" << rows << ": " << all;
      }
      // Smaller windows are held to the width alone: 4 x 10 fails the column limit, 6 x 3 the
      // area.
      if (columns * rows >= 20 && columns >= 5) {
        ASSERT_LE(static_cast<int>(lines.size()), rows) << columns << "x" << rows << ": " << all;
        ASSERT_NE(all.find("Esc"), std::string::npos) << columns << "x" << rows << ": " << all;
      }
    }
  }
}

TEST(SizeNotice, WordingByRoom) {
  EXPECT_EQ(Joined(SizeNoticeLines({80, 50}, {80, 24}, {80, 24})),
            "Ikkuna on liian pieni: tarvitaan 80 x 50 merkki\x84, nyt 80 x 24. Suurenna ikkunaa|"
            "tai lopeta Esc-n\x84pp\x84imell\x84.|");
  EXPECT_EQ(Joined(SizeNoticeLines({80, 50}, {20, 3}, {20, 3})),
            "Tarvitaan 80 x 50,|nyt 20 x 3. Esc|lopettaa.|");
  EXPECT_EQ(Joined(SizeNoticeLines({80, 50}, {10, 5}, {10, 5})),
            "Tarvitaan|80 x 50,|nyt 10 x|5. Esc|lopettaa.|");
  EXPECT_EQ(Joined(SizeNoticeLines({80, 50}, {6, 3}, {6, 3})), "80x50|6x3|Esc|");
  // The text tells the size found; the layout follows the window.
  EXPECT_EQ(Joined(SizeNoticeLines({80, 50}, {70, 30}, {6, 3})), "80x50|70x30|Esc|");
}

// With a display, the same lines and one more under them, where the window has a row and the
// width for it.
TEST(SizeNotice, OffersTheWindowInALineOfItsOwn) {
  const std::string sentence = "lurutin --window n\x84ytt\x84\x84 ruudun omassa ikkunassa.";
  const TerminalSize needed{80, 50};
  for (int columns = 1; columns <= 80; ++columns) {
    for (int rows = 1; rows <= 50; ++rows) {
      const TerminalSize window{columns, rows};
      const std::vector<std::string> plain = SizeNoticeLines(needed, window, window);
      const std::vector<std::string> offered = SizeNoticeLines(needed, window, window, true);
      const std::string all = Joined(offered);
      ASSERT_GE(offered.size(), plain.size()) << columns << "x" << rows << ": " << all;
      // The size check above must come first, or begin() + plain.size() could pass the end of
      // offered.
      ASSERT_EQ(std::vector<std::string>(offered.begin(), offered.begin() + plain.size()), plain)
          << columns << "x" << rows << ": " << all;
      // 16 is the length of "lurutin --window", and the 49 below that of the whole sentence.
      const bool room = static_cast<int>(plain.size()) < rows && columns >= 16;
      ASSERT_EQ(offered.size(), plain.size() + (room ? 1 : 0))
          << columns << "x" << rows << ": " << all;
      if (room) {
        ASSERT_EQ(offered.back(), columns >= 49 ? sentence : "lurutin --window")
            << columns << "x" << rows << ": " << all;
      }
    }
  }
  EXPECT_EQ(Joined(SizeNoticeLines(needed, {80, 24}, {80, 24}, true)),
            "Ikkuna on liian pieni: tarvitaan 80 x 50 merkki\x84, nyt 80 x 24. Suurenna ikkunaa|"
            "tai lopeta Esc-n\x84pp\x84imell\x84.|" +
                sentence + "|");
  // The plain notice already fills all three rows, so nothing is added although 20 columns would
  // hold the short form.
  EXPECT_EQ(Joined(SizeNoticeLines(needed, {20, 3}, {20, 3}, true)),
            "Tarvitaan 80 x 50,|nyt 20 x 3. Esc|lopettaa.|");
}

}  // namespace
