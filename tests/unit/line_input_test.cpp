#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "console/line_input_edit.h"
#include "console/program_end.h"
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
      {"abc<ins><Ctrl+End><home>z", "zbc", 1},  // Ctrl+End ends it too
      {"abc<esc>", "", 0},
      {"abc<home><ins><esc>xy<home>z", "zy", 1},  // Esc empties and ends inserting
      {"abc<Backspace>", "ab", 2},
      {"abc<left><Backspace>", "ac", 1},
      {"abc<home><Backspace>", "bc", 0},  // at the start: the character under the cursor
      {"<Backspace><del>", "", 0},
      {"abc<left><left><del>", "ac", 1},
      {"abc<del>", "abc", 3},
      {"ab<right>c", "ab c", 4},  // Right at the end types a blank
      {"ab<home><right>x", "ax", 2},
      {"abc<home>x<end>y", "xbcy", 4},
      {"abcdef<left><left><left><Ctrl+End>", "abc", 3},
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
      {"a<up><down><pgup><pgdn><Ctrl+Home><Alt+X>\x01\x1a"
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
      {"<Ctrl+Left>", 9},
      {"<Ctrl+Left><Ctrl+Left>", 5},
      {"<Ctrl+Left><Ctrl+Left><Ctrl+Left>", 0},
      {"<Ctrl+Left><Ctrl+Left><Ctrl+Left><Ctrl+Left>", 0},
      {"<home><Ctrl+Right>", 5},
      {"<home><Ctrl+Right><Ctrl+Right>", 9},
      {"<home><Ctrl+Right><Ctrl+Right><Ctrl+Right>", 13},
      {"<left><left><Ctrl+Left>", 9},  // from inside a word to its start
      {"<home><right><Ctrl+Right>", 5},
  };
  for (const Case& c : cases) {
    const Outcome outcome = Edit(text + c.keys);
    EXPECT_EQ(outcome.line.text, text) << c.keys;
    EXPECT_EQ(outcome.line.cursor, c.cursor) << c.keys;
  }
  EXPECT_EQ(Edit(text + "<home><ins><Ctrl+Right>x").line.text, "foo  x4r.Baz!");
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
      {full + "<Backspace>b", 255, 0},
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
  EXPECT_EQ(Edit("ab<Ctrl+C>").last, LineKeyResult::Break);
}

// The line input through the console: what the screen shows while and after editing.
class LineInputTest : public testing::Test {
 protected:
  std::string Row(int row) const { return RowText(console.Screen(), row); }
  void Type(std::string_view keys) { terminal.AddKeys(keys); }

  ScriptedTerminal terminal;
  Console console{terminal};
};

TEST_F(LineInputTest, PromptAndEchoWhereTheCursorStands) {
  console.MoveCursor(5, 3);
  Type("abc");
  EXPECT_THROW(console.InputText("Nimi: "), ScriptEnd);  // waiting for more
  // Shown before waiting, with the cursor after the echo.
  EXPECT_EQ(terminal.RowText(5), "  Nimi: abc");
  EXPECT_TRUE(terminal.CursorVisible());
  EXPECT_EQ(terminal.CursorRow(), 5);
  EXPECT_EQ(terminal.CursorColumn(), 12);

  Type("x<enter>");
  console.MoveCursor(7, 1);
  EXPECT_EQ(console.InputText("? "), "x");
  EXPECT_EQ(Row(7), "? x");
  EXPECT_EQ(console.CursorRow(), 8);
  EXPECT_EQ(console.CursorColumn(), 1);
  EXPECT_FALSE(console.CursorVisible());
}

TEST_F(LineInputTest, ShorterLineLeavesNoStaleCharacters) {
  console.SetForeground(2);
  Type("abcdef<home><del><del><wait>");
  EXPECT_THROW(console.InputText("> "), ScriptEnd);
  EXPECT_EQ(terminal.RowText(1), "> cdef");
  EXPECT_EQ(terminal.ForegroundAt(1, 8), 2);  // erased in the current colour
  EXPECT_EQ(terminal.CursorColumn(), 3);
}

TEST_F(LineInputTest, LongEntryWrapsAndEndsFromTheCursorsRow) {
  const std::string hundred(100, 'w');
  Type(hundred + "<enter>" + hundred + "<home><enter>");
  console.MoveCursor(10, 1);
  EXPECT_EQ(console.InputText("P: "), hundred);
  EXPECT_EQ(Row(10), "P: " + hundred.substr(0, 77));
  EXPECT_EQ(Row(11), hundred.substr(77));
  EXPECT_EQ(console.CursorRow(), 12);

  console.MoveCursor(20, 1);
  EXPECT_EQ(console.InputText("P: "), hundred);
  EXPECT_EQ(console.CursorRow(), 21);  // the cursor was in the entry's first row
  EXPECT_EQ(console.CursorColumn(), 1);
}

TEST_F(LineInputTest, EntryThatFillsARowMovesTheCursorOn) {
  const std::string eighty(80, 'e');
  Type(eighty);
  EXPECT_THROW(console.InputText(""), ScriptEnd);
  EXPECT_EQ(terminal.CursorRow(), 2);
  EXPECT_EQ(terminal.CursorColumn(), 1);

  // A prompt that fills its row: the entry starts on the next one.
  console.ClearScreen();
  Type("ab<enter>");
  EXPECT_EQ(console.InputText(eighty), "ab");
  EXPECT_EQ(Row(2), "ab");
  EXPECT_EQ(console.CursorRow(), 3);
}

TEST_F(LineInputTest, EntryInTheLastRowsScrollsWithTheScreen) {
  console.MoveCursor(49, 1);
  // From row 49 the screen scrolls as soon as the entry needs another row, and an edit at the
  // start afterwards lands in the entry's first row, now row 48.
  Type(std::string(100, 's') + "<home>X<enter>");
  EXPECT_EQ(console.InputText("Q: "), "X" + std::string(99, 's'));
  EXPECT_EQ(Row(47), "");
  EXPECT_EQ(Row(48), "Q: X" + std::string(76, 's'));
  EXPECT_EQ(Row(49), std::string(23, 's'));
  EXPECT_EQ(console.CursorRow(), 49);
  EXPECT_EQ(console.CursorColumn(), 1);
}

TEST_F(LineInputTest, EntryFromRow50ContinuesInRow49LikePrintedText) {
  console.MoveCursor(50, 1);
  Type(std::string(85, 'r') + "<home>X<enter>");
  EXPECT_EQ(console.InputText(""), "X" + std::string(84, 'r'));
  EXPECT_EQ(Row(50), "X" + std::string(79, 'r'));
  // The line end from row 50 scrolled once more.
  EXPECT_EQ(Row(48), std::string(5, 'r'));
  EXPECT_EQ(Row(49), "");
  EXPECT_EQ(console.CursorRow(), 49);
}

TEST_F(LineInputTest, EscErasesAWrappedEntry) {
  console.MoveCursor(49, 1);
  Type(std::string(100, 's') + "<esc><enter>");
  EXPECT_EQ(console.InputText("Q: "), "");
  EXPECT_EQ(Row(48), "Q:");
  EXPECT_EQ(Row(49), "");
  EXPECT_EQ(console.CursorRow(), 49);
}

TEST_F(LineInputTest, LimitBeepsAndDropsTheKey) {
  Type(std::string(255, 'a') + "bc<enter>");
  console.MoveCursor(40, 1);
  EXPECT_EQ(console.InputText(""), std::string(255, 'a'));
  EXPECT_EQ(terminal.BeepCount(), 2);
  EXPECT_EQ(Row(43), std::string(15, 'a'));
  EXPECT_EQ(Row(44), "");
}

TEST_F(LineInputTest, KeysWithoutARoleBeep) {
  Type("a<up><pgdn>\x01<f3>b<enter>");
  EXPECT_EQ(console.InputText(""), "ab");
  EXPECT_EQ(terminal.BeepCount(), 3);
}

TEST_F(LineInputTest, KeysAlreadyQueuedAreTypedFirst) {
  Type("zab<wait><enter>");
  EXPECT_EQ(console.PollKey().Text(), "z");  // "a" and "b" were read along and wait in the queue
  EXPECT_EQ(console.InputText(""), "ab");
}

TEST_F(LineInputTest, BadEntryIsAskedAgain) {
  struct Case {
    const char* keys;
    std::vector<std::string> rows;  // from row 1
  };
  const Case cases[] = {
      {"1,5<enter>2<enter>", {"N: 1,5", "", "Redo from start", "N: 2", ""}},
      {"1e99<enter>2<enter>", {"N: 1e99", "", "Overflow", "Redo from start", "N: 2", ""}},
      {"x<enter>,<enter>2<enter>",
       {"N: x", "", "Redo from start", "N: ,", "", "Redo from start", "N: 2", ""}},
  };
  for (const Case& c : cases) {
    ScriptedTerminal script(c.keys);
    Console input(script);
    EXPECT_EQ(input.InputNumber("N: "), 2.0f) << c.keys;
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
      EXPECT_EQ(RowText(input.Screen(), static_cast<int>(i) + 1), c.rows[i]) << c.keys;
    }
    EXPECT_EQ(input.CursorRow(), static_cast<int>(c.rows.size())) << c.keys;
  }
}

TEST_F(LineInputTest, TextEntryIsReadFromTheLine) {
  Type("\"a\"b<enter>  ok  <enter>");
  EXPECT_EQ(console.InputText("T: "), "ok");
  EXPECT_EQ(Row(1), "T: \"a\"b");
  EXPECT_EQ(Row(3), "Redo from start");
  EXPECT_EQ(Row(4), "T:   ok");
  Type("abc<esc><enter>");
  EXPECT_EQ(console.InputText(""), "");
  Type("<enter>");
  EXPECT_EQ(console.InputNumber(""), 0.0f);
}

TEST_F(LineInputTest, CtrlCBreaksOutOfTheProgram) {
  struct Case {
    const char* keys;
    const char* row1;
  };
  const Case cases[] = {
      {"ab<Ctrl+C><wait>k", "> ab*Break*"},
      {"abcdef<home><right><Ctrl+C><wait>k", "> a*Break*"},  // where the cursor stands
  };
  for (const Case& c : cases) {
    ScriptedTerminal script(c.keys);
    Console input(script);
    try {
      input.InputText("> ");
      ADD_FAILURE() << c.keys << ": no break";
    } catch (const ProgramEnd& end) {
      EXPECT_EQ(end.status, 0) << c.keys;
    }
    // Shown before the wait for the key, which used it up.
    EXPECT_EQ(script.RowText(1), c.row1) << c.keys;
    EXPECT_EQ(script.RowText(2), "Hit any key to return to system") << c.keys;
    EXPECT_FALSE(script.CursorVisible()) << c.keys;
    EXPECT_TRUE(script.ScriptEmpty()) << c.keys;
  }
  ScriptedTerminal no_key("x<Ctrl+C>");
  Console waiting(no_key);
  EXPECT_THROW(waiting.InputText(""), ScriptEnd);  // still waiting for the key
}

TEST_F(LineInputTest, WindowShrunkDuringTheInputGoesOnWhereItWas) {
  console.SetScreenSize(80, 50);
  Type("ab<resize:70x40><wait><resize:80x50>c<enter>");
  EXPECT_EQ(console.InputText("> "), "abc");
  EXPECT_EQ(terminal.SizeNoticeCount(), 1);
  EXPECT_EQ(Row(1), "> abc");
}

}  // namespace
