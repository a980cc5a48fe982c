#include "text/terminal_safe.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// What reaches a terminal acts on it only through control bytes: those of ASCII, DEL, the C1
// controls an 8-bit terminal obeys (alone or as UTF-8), and bytes no UTF-8 reading makes whole.
TEST(SafeForTerminal, ShowsEveryControlByteAndLeavesTextAlone) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string shown;
  };
  const Case cases[] = {
      {"plain ASCII", "laulu.mus: cell 3 \"T125 C4\"", "laulu.mus: cell 3 \"T125 C4\""},
      {"a terminal reset",
       "\x1b"
       "c",
       "\\033c"},
      {"hidden text", "\x1b[8mpiilossa", "\\033[8mpiilossa"},
      {"a line end and a tab", "a\r\nb\tc", "a\\015\\012b\\011c"},
      {"a nul and DEL", std::string("a\0b\x7f", 4), "a\\000b\\177"},
      {"a C1 CSI byte alone",
       "\x9b"
       "2J",
       "\\2332J"},
      {"a C1 CSI as UTF-8",
       "\xc2\x9b"
       "2J",
       "\\302\\2332J"},
      {"code page 437 letters", "S\x84vel", "S\\204vel"},
      {"UTF-8 letters", "S\xc3\xa4vel \xe2\x99\xaa \xf0\x9f\x8e\xb5",
       "S\xc3\xa4vel \xe2\x99\xaa \xf0\x9f\x8e\xb5"},
      {"an overlong slash", "\xc0\xaf", "\\300\\257"},
      {"a surrogate", "\xed\xa0\x80", "\\355\\240\\200"},
      {"a character cut short at the end", "a\xe2\x99", "a\\342\\231"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(SafeForTerminal(c.bytes), c.shown);
  }
}

}  // namespace
