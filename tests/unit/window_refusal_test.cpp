#include "app/window_refusal.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "scripted_terminal.h"

namespace {

constexpr std::string_view kAnyKey = "Paina mit\x84 tahansa n\x84pp\x84int\x84";

// The host's UTF-8 becomes code page 437 where it has the character; anything else, broken
// UTF-8 and control characters included, shows as one '?' a byte or character.
TEST(RefusalScreen, ShowsTheLineInCodePage437) {
  struct Case {
    std::string_view line;
    std::string_view shown;
  };
  const Case cases[] = {
      {"s\xC3\xA4vel.mus: File not found (error 53)", "s\x84vel.mus: File not found (error 53)"},
      {"\xE2\x96\x88\xC3\x85", "\xDB\x8F"},  // a full block, an A with a ring
      {"a\xE2\x82\xAC"
       "b",
       "a?b"},  // the euro sign is not in code page 437
      {"a\xFF"
       "b\xC3",
       "a?b?"},  // not UTF-8; a sequence cut short
      {"a\xE2\x96"
       "b",
       "a??b"},              // a sequence broken by a plain byte
      {"a\tb\x7F", "a?b?"},  // control characters
  };
  for (const Case& c : cases) {
    const Framebuffer screen = RefusalScreen(c.line);
    EXPECT_EQ(RowText(screen, 1), c.shown) << c.line;
    EXPECT_EQ(RowText(screen, 2), "");
    EXPECT_EQ(RowText(screen, 3), kAnyKey);
    EXPECT_EQ(screen.At(1, 1).foreground, 7);
  }
}

TEST(RefusalScreen, LongLinesWrapAndWhatDoesNotFitIsCut) {
  const std::string line = std::string(80, 'a') + std::string(5, 'b');
  const Framebuffer wrapped = RefusalScreen(line);
  EXPECT_EQ(RowText(wrapped, 1), std::string(80, 'a'));
  EXPECT_EQ(RowText(wrapped, 2), "bbbbb");
  EXPECT_EQ(RowText(wrapped, 4), kAnyKey);

  // Far longer than the screen: the hint still has the last row.
  const Framebuffer cut = RefusalScreen(std::string(100 * 80, 'c'));
  EXPECT_EQ(RowText(cut, 48), std::string(80, 'c'));
  EXPECT_EQ(RowText(cut, 49), "");
  EXPECT_EQ(RowText(cut, 50), kAnyKey);
}

// A modifier alone or a resize does not end it; a key or typed text does, and nothing after.
TEST(RefusalScreen, StaysUntilAKeyOrText) {
  for (const std::string_view ending : {"x", "<F1>", "<text:\x84>"}) {
    ScriptedTerminal terminal("<shift><resize:100x60><wait>" + std::string(ending) + "y");
    ShowRefusalUntilKey(terminal, "laulu.mus: File not found (error 53)");
    EXPECT_EQ(terminal.RowText(1), "laulu.mus: File not found (error 53)") << ending;
    EXPECT_EQ(terminal.RowText(3), kAnyKey);
    EXPECT_EQ(terminal.ReadEvent(0).key, Key::Byte('y'))
        << "read past the key that ended it: " << ending;
  }
  ScriptedTerminal held("<shift>");
  EXPECT_THROW(ShowRefusalUntilKey(held, "x.mus"), ScriptEnd) << "a modifier alone ended it";
}

}  // namespace
