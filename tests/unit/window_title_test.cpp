#include "terminal/window_title.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace {

TEST(WindowTitle, SequenceInTheTerminalsCharacterSet) {
  const std::string title = "Lurutin (ei \x84\x84nt\x84)";
  EXPECT_EQ(TitleSequence(title, true), "\x1b]2;Lurutin (ei \u00e4\u00e4nt\u00e4)\x07");
  // A locale without those letters gets stand-ins, never bytes it would misread.
  std::setlocale(LC_CTYPE, "C");
  EXPECT_EQ(TitleSequence(title, false), "\x1b]2;Lurutin (ei aanta)\x07");
  // Control characters would end the sequence early.
  EXPECT_EQ(TitleSequence("a\x07"
                          "b\x1b"
                          "c",
                          true),
            "\x1b]2;abc\x07");
}

}  // namespace
