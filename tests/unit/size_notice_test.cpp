#include "terminal/size_notice.h"

#include <gtest/gtest.h>

namespace {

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
        ASSERT_LE(static_cast<int>(line.size()), columns) << columns << "x" << rows << ": " << all;
      }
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

}  // namespace
