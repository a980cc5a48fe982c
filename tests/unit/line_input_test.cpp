#include <gtest/gtest.h>

#include <string>

#include "platform/line_input_edit.h"
#include "scripted_terminal.h"

namespace {

struct Outcome {
  LineEdit line;
  int refused = 0;
  LineKeyResult last = LineKeyResult::Edited;
};

// Applies the keys of a script (same syntax as the scripted terminal) to an empty line.
Outcome Edit(std::string_view keys) {
  ScriptedTerminal script(keys);
  Outcome outcome;
  for (InputEvent event = script.ReadEvent(0); event.kind != InputEvent::Kind::None;
       event = script.ReadEvent(0)) {
    outcome.last = ApplyLineKey(outcome.line, event.key);
    if (outcome.last == LineKeyResult::Refused) ++outcome.refused;
  }
  return outcome;
}

TEST(LineInputEdit, EditingKeys) {
  struct Case {
    const char* keys;
    std::string text;
    std::size_t cursor;
    int refused = 0;
  };
  const Case cases[] = {
      {"abc", "abc", 3},
      {"abc<home>x", "xbc", 1},               // overwriting by default
      {"abc<home><ins>x", "xabc", 1},         // Insert switches to inserting
      {"abc<home><ins><ins>x", "xbc", 1},     // and back
      {"abc<home><ins>x<left>y", "yabc", 1},  // a cursor key ends inserting
      {"abc<home><ins><end>d<home>e", "ebcd", 1},
      {"abc<ins><c-end><home>z", "zbc", 1},  // Ctrl+End ends it too
      {"abc<esc>", "", 0},
      {"abc<home><ins><esc>xy<home>z", "zy", 1},  // Esc empties and ends inserting
      {"abc<bs>", "ab", 2},
      {"abc<left><bs>", "ac", 1},
      {"abc<home><bs>", "bc", 0},  // at the start: the character under the cursor
      {"<bs><del>", "", 0},
      {"abc<left><left><del>", "ac", 1},
      {"abc<del>", "abc", 3},
      {"ab<right>c", "ab c", 4},  // Right at the end types a blank
      {"ab<home><right>x", "ax", 2},
      {"abc<home>x<end>y", "xbcy", 4},
      {"abcdef<left><left><left><c-end>", "abc", 3},
      {"ab<tab>c", "ab      c", 9},
      {"<tab>", "        ", 8},
      {"abcdefgh<tab>", "abcdefgh        ", 16},
      {"abcdefghij<home><right><tab>", "a       ij", 8},  // overwrites up to the stop
      {"ab<home><ins><tab>", "        ab", 8},
      {"a<f1><f10><f11><f12>b", "ab", 2},  // function keys do nothing
      {"a\x14"
       "b",
       "ab", 2},                                // nor Ctrl+T: there are no key labels to show
      {"\x84\x94\x8e~ ", "\x84\x94\x8e~ ", 5},  // code page 437 letters are characters
      {"a<up><down><pgup><pgdn><c-home><a-x>\x01\x1a"
       "b",
       "ab", 2, 8},
      {"ab<home><ins><up>x", "xb", 1, 1},     // Up is a cursor key: inserting ends
      {"ab<home><ins><pgup>x", "xab", 1, 1},  // PgUp has no role at all
  };
  for (const Case& c : cases) {
    const Outcome outcome = Edit(c.keys);
    EXPECT_EQ(outcome.line.text, c.text) << c.keys;
    EXPECT_EQ(outcome.line.cursor, c.cursor) << c.keys;
    EXPECT_EQ(outcome.refused, c.refused) << c.keys;
  }
}

TEST(LineInputEdit, WordMoves) {
  // Words are runs of letters and digits; anything else separates them.
  const std::string text = "foo  b4r.Baz!";
  struct Case {
    const char* keys;
    std::size_t cursor;
  };
  const Case cases[] = {
      {"<c-left>", 9},
      {"<c-left><c-left>", 5},
      {"<c-left><c-left><c-left>", 0},
      {"<c-left><c-left><c-left><c-left>", 0},
      {"<home><c-right>", 5},
      {"<home><c-right><c-right>", 9},
      {"<home><c-right><c-right><c-right>", 13},
      {"<left><left><c-left>", 9},  // from inside a word to its start
      {"<home><right><c-right>", 5},
  };
  for (const Case& c : cases) {
    const Outcome outcome = Edit(text + c.keys);
    EXPECT_EQ(outcome.line.text, text) << c.keys;
    EXPECT_EQ(outcome.line.cursor, c.cursor) << c.keys;
  }
  EXPECT_EQ(Edit(text + "<home><ins><c-right>x").line.text, "foo  x4r.Baz!");
}

TEST(LineInputEdit, LengthLimitRefusesWholeKeys) {
  const std::string full(255, 'a');
  struct Case {
    std::string keys;
    std::size_t length;
    int refused;
  };
  const Case cases[] = {
      {full + "b", 255, 1},
      {full + "<right>", 255, 1},
      {full + "<home><ins>b", 255, 1},
      {full + "<home>bc", 255, 0},                // overwriting does not lengthen
      {std::string(250, 'a') + "<tab>", 250, 1},  // six blanks would not fit: none typed
      {std::string(247, 'a') + "<tab>", 248, 0},
      {std::string(250, 'a') + "<home><tab>", 250, 0},
      {std::string(250, 'a') + "<home><ins><tab>", 250, 1},
      {full + "<bs>b", 255, 0},
  };
  for (const Case& c : cases) {
    const Outcome outcome = Edit(c.keys);
    EXPECT_EQ(outcome.line.text.size(), c.length) << c.keys.substr(250);
    EXPECT_EQ(outcome.refused, c.refused) << c.keys.substr(250);
  }
  EXPECT_EQ(Edit(full + "<home>bc").line.text, "bc" + std::string(253, 'a'));
}

TEST(LineInputEdit, EnterAndCtrlCEndTheLine) {
  EXPECT_EQ(Edit("ab<enter>").last, LineKeyResult::Accept);
  EXPECT_EQ(Edit("ab<enter>").line.text, "ab");
  EXPECT_EQ(Edit("ab<c-c>").last, LineKeyResult::Break);
}

}  // namespace
