#include "console/console.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "error_of.h"
#include "scripted_terminal.h"
#include "system/clock.h"
#include "text/basic_error.h"

namespace {

// Rows 1-49 each start with their own number, row 50 with "bottom".
void FillNumberedRows(Console& console) {
  // Each row is placed with MoveCursor and PrintText rather than PrintLine, since a line end in
  // row 49 would scroll away the rows just written.
  for (int row = 1; row <= kScrollRows; ++row) {
    console.MoveCursor(row, 1);
    console.PrintText("row" + std::to_string(row));
  }
  // This leaves the cursor in row 50, column 7, so a caller has to move it before printing
  // anywhere else.
  console.MoveCursor(kScreenRows, 1);
  console.PrintText("bottom");
}

// Each test gets a new console and terminal, so colours, queued keys and beep counts do not carry
// over from one test to the next.
class ConsoleTest : public testing::Test {
 protected:
  // Reads the console's buffer, not the terminal, so no poll is needed first. Blanks at the end of
  // the row are cut: an empty row reads as "".
  std::string Row(int row) const { return RowText(console.Screen(), row); }

  // Members are initialised in the order they are declared, and the console is built from the
  // terminal, so the terminal must stay first.
  ScriptedTerminal terminal;
  Console console{terminal};
};

// A text that does not fit in the rest of the row starts on the next one as a whole, unless it
// already starts in column 1, where it runs on. Filling column 80 leaves the cursor in column 81,
// and the wrap waits for the next character.
TEST_F(ConsoleTest, PrintWrapsAndEndsLines) {
  const std::string eighty(80, 'x');
  struct Case {
    const char* name;
    int row, column;
    std::string text;
    bool end_line;
    std::vector<std::string> rows;  // rows 1 onwards as they read afterwards
    int cursor_row, cursor_column;
  };
  // Five characters from column 76 end in column 80 and fit; from 77 they would end in 81, so row
  // 1 stays empty. The 82 characters from column 10 leave row 1 empty too, then fill row 2 and put
  // "yz" in row 3, with the cursor in column 3. A closing "" in the expected rows shows that
  // nothing spilled further down.
  const Case cases[] = {
      {"80 characters and a line end take one row", 1, 1, eighty, true, {eighty, ""}, 2, 1},
      {"80 characters leave the cursor past the row", 1, 1, eighty, false, {eighty, ""}, 1, 81},
      {"five characters fit from column 76",
       1,
       76,
       "abcde",
       false,
       {std::string(75, ' ') + "abcde", ""},
       1,
       81},
      {"five characters from column 77 start the next row",
       1,
       77,
       "abcde",
       false,
       {"", "abcde"},
       2,
       6},
      {"a long text from column 1 runs on", 1, 1, eighty + "yz", true, {eighty, "yz", ""}, 3, 1},
      {"a long text not from column 1 starts a row first",
       1,
       10,
       eighty + "yz",
       false,
       {"", eighty, "yz"},
       3,
       3},
      {"an empty line end from column 81 uses no extra row",
       1,
       1,
       eighty + "",
       true,
       {eighty, ""},
       2,
       1},
      {"a line end from column 1 leaves an empty row", 2, 1, "", true, {"", "", ""}, 3, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one console, so what the previous one printed must go first. Row 50 is not
    // cleared by this, but no case here writes to it.
    console.ClearScreen();
    console.MoveCursor(c.row, c.column);
    if (c.end_line) {
      console.PrintLine(c.text);
    } else {
      console.PrintText(c.text);
    }
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
      EXPECT_EQ(Row(static_cast<int>(i) + 1), c.rows[i]) << "row " << i + 1;
    }
    EXPECT_EQ(console.CursorRow(), c.cursor_row);
    EXPECT_EQ(console.CursorColumn(), c.cursor_column);
  }
}

TEST_F(ConsoleTest, PrintingAfterColumn81ContinuesOnTheNextRow) {
  console.PrintText(std::string(80, 'x'));
  console.PrintText("");  // nothing to place: no wrap yet
  EXPECT_EQ(console.CursorColumn(), 81);
  // The wrap held back since column 81 happens now: "a" goes to row 2, column 1, "b" follows it,
  // and the line end moves on to row 3.
  console.PrintText("a");
  console.PrintLine("b");
  EXPECT_EQ(Row(2), "ab");
  EXPECT_EQ(console.CursorRow(), 3);
}

TEST_F(ConsoleTest, LineEndInRow49ScrollsTheAreaButNotRow50) {
  // The old rows get colour 4 and the new text colour 2, so that after the scroll each cell's
  // colour tells where it came from.
  console.SetForeground(4);
  FillNumberedRows(console);
  console.SetForeground(2);
  console.MoveCursor(49, 1);
  console.PrintLine("last");
  EXPECT_EQ(Row(1), "row2");
  EXPECT_EQ(Row(48), "last9");  // "last" over "row49"
  EXPECT_EQ(Row(49), "");
  EXPECT_EQ(Row(50), "bottom");
  EXPECT_EQ(console.CursorRow(), 49);
  EXPECT_EQ(console.CursorColumn(), 1);
  // The new row is blanked in the current colour; moved rows keep theirs.
  EXPECT_EQ(console.Screen().At(49, 80).foreground, 2);
  // Column 5 holds the "9" left over from "row49", still in colour 4; column 1 holds the "l" of
  // "last", written in colour 2. Both moved up from row 49 with their colours.
  EXPECT_EQ(console.Screen().At(48, 5).foreground, 4);
  EXPECT_EQ(console.Screen().At(48, 1).foreground, 2);
}

// Row 50 lies outside the scrolling area. Leaving it downwards moves rows 2-49 up by one and puts
// the cursor in row 49, while row 50 keeps its text.
TEST_F(ConsoleTest, Row50ScrollsTheAreaAndContinuesInRow49) {
  FillNumberedRows(console);
  console.MoveCursor(50, 79);
  console.PrintText("abc");  // too long for the row: a line end in row 50 first
  EXPECT_EQ(Row(48), "row49");
  EXPECT_EQ(Row(49), "abc");
  EXPECT_EQ(Row(50), "bottom");
  EXPECT_EQ(console.CursorRow(), 49);

  console.MoveCursor(50, 79);
  console.PrintText("yz");  // fits, then the cursor stands past the row
  console.PrintText("w");   // wrapping down from row 50 scrolls again
  // "bottom" takes 6 columns and 72 blanks reach column 78, so "yz" stands in columns 79 and 80.
  EXPECT_EQ(Row(50), "bottom" + std::string(72, ' ') + "yz");
  EXPECT_EQ(Row(48), "abc");
  EXPECT_EQ(Row(49), "w");
}

TEST_F(ConsoleTest, ControlCodes) {
  struct Case {
    const char* name;
    std::string text;
    int cursor_row, cursor_column;
    std::string row2;  // the text starts in row 2, column 1
  };
  // Where a "b" or "c" follows a hex escape the literal is split, because both are hex digits and
  // would be read as part of the escape. Tab stops are 8 apart: from column 3 a tab goes to 9, and
  // from 9, itself a stop, to 17. Moving left draws nothing, so in "ab", 29, "c" the "c" replaces
  // the "b".
  const Case cases[] = {
      {"tab to column 9", "ab\tc", 2, 10, "ab      c"},
      {"tab from a stop goes to the next", std::string(8, 'x') + "\tc", 2, 18,
       std::string(8, 'x') + std::string(8, ' ') + "c"},
      {"line feed ends the line", "ab\ncd", 3, 3, "ab"},
      {"carriage return ends the line", "ab\rcd", 3, 3, "ab"},
      {"11 goes home", "ab\x0b", 1, 1, "ab"},
      {"28 moves right",
       "a\x1c"
       "b",
       2, 4, "a b"},
      {"29 moves left",
       "ab\x1d"
       "c",
       2, 3, "ac"},
      {"29 stops at column 1",
       "\x1d\x1d"
       "c",
       2, 2, "c"},
      {"30 moves up",
       "a\x1e"
       "b",
       1, 3, "a"},
      {"31 moves down",
       "a\x1f"
       "b",
       3, 3, "a"},
      {"bell draws nothing",
       "a\x07"
       "b",
       2, 3, "ab"},
      {"other low codes are drawn", std::string("\x01\x08\x1b\x0e", 4) + std::string(1, '\0'), 2, 6,
       std::string("\x01\x08\x1b\x0e", 4) + std::string(1, '\0')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    console.ClearScreen();
    console.MoveCursor(2, 1);
    console.PrintText(c.text);
    EXPECT_EQ(Row(2), c.row2);
    EXPECT_EQ(console.CursorRow(), c.cursor_row);
    EXPECT_EQ(console.CursorColumn(), c.cursor_column);
  }
  // Counted over all the cases together: the bell beeps once, and the other codes, drawn or
  // obeyed, stay silent.
  EXPECT_EQ(terminal.BeepCount(), 1);
}

TEST_F(ConsoleTest, FormFeedClearsLikeClearScreen) {
  FillNumberedRows(console);
  console.MoveCursor(20, 5);
  // The clearing happens in the middle of the text: the cursor goes home and the "z" after the
  // code is printed in row 1, column 1.
  console.PrintText("\x0cz");
  EXPECT_EQ(Row(1), "z");
  EXPECT_EQ(Row(20), "");
  EXPECT_EQ(Row(50), "bottom");
  EXPECT_EQ(console.CursorColumn(), 2);
}

TEST_F(ConsoleTest, ColourOfWrittenAndClearedCells) {
  console.PrintText("a");
  console.SetForeground(2);
  console.PrintText("b");
  console.MoveCursor(50, 1);
  console.PrintText("c");
  EXPECT_EQ(console.Screen().At(1, 1).foreground, 7);
  EXPECT_EQ(console.Screen().At(1, 2).foreground, 2);
  EXPECT_EQ(console.Screen().At(1, 3).foreground, 7);  // untouched cells keep theirs

  console.SetForeground(20);  // a blinking colour is a colour like any other
  console.ClearScreen();
  EXPECT_EQ(console.Screen().At(1, 1), (ScreenCell{' ', 20, 0}));
  EXPECT_EQ(console.Screen().At(49, 80), (ScreenCell{' ', 20, 0}));
  // Clearing stops at row 49, so this cell keeps both its character and the colour it was written
  // in.
  EXPECT_EQ(console.Screen().At(50, 1), (ScreenCell{'c', 2, 0}));
  EXPECT_EQ(console.CursorRow(), 1);
  EXPECT_EQ(console.CursorColumn(), 1);
}

TEST_F(ConsoleTest, RefusedCursorAndColourHaveNoEffect) {
  struct Case {
    int row, column, error;
  };
  // An error of 0 marks a move that is accepted. Column 81 is refused here, although printing a
  // full row can leave the cursor there.
  const Case cases[] = {
      {1, 1, 0}, {50, 80, 0}, {50, 1, 0}, {0, 1, 5},  {51, 1, 5},
      {1, 0, 5}, {1, 81, 5},  {-1, 3, 5}, {3, -1, 5},
  };
  for (const Case& c : cases) {
    // A known starting place, so that a refused move shows as a cursor still at 10,10.
    console.MoveCursor(10, 10);
    EXPECT_EQ(ErrorOf([&] { console.MoveCursor(c.row, c.column); }), c.error)
        << c.row << "," << c.column;
    const bool moved = c.error == 0;
    EXPECT_EQ(console.CursorRow(), moved ? c.row : 10) << c.row << "," << c.column;
    EXPECT_EQ(console.CursorColumn(), moved ? c.column : 10) << c.row << "," << c.column;
  }
  // Colours run from 0 to 31. The values just outside are refused, and so is 255, which is not
  // folded into the range.
  for (const int colour : {-1, 32, 255}) {
    console.SetForeground(3);
    EXPECT_EQ(ErrorOf([&] { console.SetForeground(colour); }), 5) << colour;
    EXPECT_EQ(console.Foreground(), 3) << colour;
  }
  EXPECT_EQ(ErrorOf([&] { console.SetForeground(31); }), 0);
  EXPECT_EQ(ErrorOf([&] { console.SetForeground(0); }), 0);
}

TEST(ConsoleKeys, PollTakesTypedAheadKeysOldestFirst) {
  ScriptedTerminal terminal("a<up><enter><wait>b");
  Console console(terminal);
  EXPECT_EQ(console.PollKey().Text(), "a");
  // An arrow key is two bytes, the first of them zero, so the expected string needs its length
  // given; without it the string would end before it began.
  EXPECT_EQ(console.PollKey().Text(), std::string("\0\x48", 2));  // Up
  EXPECT_EQ(console.PollKey().Text(), "\r");
  EXPECT_EQ(console.PollKey().Text(), "");  // the pause
  EXPECT_EQ(console.PollKey().Text(), "");
  EXPECT_EQ(console.WaitForKey().Text(), "b");
  EXPECT_EQ(console.PollKey().Text(), "");
}

TEST(ConsoleKeys, WaitKeyPressWaitsForANewPressAndTakesNothing) {
  ScriptedTerminal terminal("x<wait>y<wait>z");
  Console console(terminal);
  console.WaitKeyPress();  // x was waiting already; y ends the wait
  EXPECT_EQ(console.PollKey().Text(), "x");
  EXPECT_EQ(console.PollKey().Text(), "y");
  EXPECT_EQ(console.PollKey().Text(), "");
  console.WaitKeyPress();
  EXPECT_EQ(console.PollKey().Text(), "z");
}

TEST(ConsoleKeys, WaitKeyPressIgnoresWaitingKeysAndResizes) {
  ScriptedTerminal terminal("x<wait><resize:100x60>");
  Console console(terminal);
  EXPECT_THROW(console.WaitKeyPress(), ScriptEnd);  // still waiting when the script ran out
}

// A modifier counts as a press for WaitKeyPress but has no character to queue. The second "<wait>"
// holds "k" back, so the poll finds nothing.
TEST(ConsoleKeys, ModifierAloneEndsTheWaitWithNothingQueued) {
  ScriptedTerminal terminal("<wait><shift><wait>k");
  Console console(terminal);
  console.WaitKeyPress();
  EXPECT_EQ(console.PollKey().Text(), "");
  // WaitForKey needs a key: a modifier press is not one.
  ScriptedTerminal later("<wait><shift><wait>k");
  Console other(later);
  EXPECT_EQ(other.WaitForKey().Text(), "k");
}

TEST(ConsoleKeys, WaitForKeyTakesAWaitingKeyFirst) {
  ScriptedTerminal terminal("a<wait>b");
  Console console(terminal);
  console.WaitKeyPress();
  EXPECT_EQ(console.WaitForKey().Text(), "a");
  EXPECT_EQ(console.WaitForKey().Text(), "b");
  EXPECT_THROW(console.WaitForKey(), ScriptEnd);
}

// Typed text comes as one event of many characters, each a key of its own in the queue.
TEST(ConsoleKeys, TypedTextIsQueuedByteByByte) {
  ScriptedTerminal terminal("<text:ab\x84><wait><text:cd>");
  Console console(terminal);
  EXPECT_EQ(console.PollKey().Text(), "a");
  EXPECT_EQ(console.PollKey().Text(), "b");
  EXPECT_EQ(console.PollKey().Text(), "\x84");
  EXPECT_EQ(console.PollKey().Text(), "");
  console.WaitKeyPress();  // typed text is a new press
  EXPECT_EQ(console.PollKey().Text(), "c");
  EXPECT_EQ(console.WaitForKey().Text(), "d");

  // The queue limit counts characters, not events: one refused run, one beep.
  ScriptedTerminal paste("<text:" + std::string(Console::kKeyQueueLimit + 10, 'x') + "><wait>z");
  Console pasted(paste);
  std::size_t taken = 0;
  while (!pasted.PollKey().IsNone()) ++taken;
  EXPECT_EQ(taken, Console::kKeyQueueLimit);
  EXPECT_EQ(paste.BeepCount(), 1);
  EXPECT_EQ(pasted.WaitForKey().Text(), "z");

  // Typed on under the size notice, it waits for the screen to come back.
  ScriptedTerminal small("<wait><text:kj><resize:80x50>", {80, 25});
  Console console_small(small);
  // The window has 25 rows, so this call shows the notice and blocks. "k" and "j" arrive during
  // that wait and are queued, and the resize lets the call return.
  console_small.SetScreenSize(80, 50);
  EXPECT_EQ(small.SizeNoticeCount(), 1);
  EXPECT_EQ(console_small.PollKey().Text(), "k");
  EXPECT_EQ(console_small.PollKey().Text(), "j");
}

TEST(ConsolePresent, OnlyWhenSomethingChanged) {
  ScriptedTerminal terminal;
  Console console(terminal);
  console.PrintText("hello");
  console.PollKey();
  EXPECT_EQ(terminal.NewFrameCount(), 1);
  EXPECT_EQ(terminal.RowText(1), "hello");
  EXPECT_FALSE(terminal.CursorVisible());

  // What counts is the screen at the moment of the poll, compared with what was last shown, not
  // whether cells were written in between.
  for (int pass = 0; pass < 100; ++pass) {
    // A pass that redraws the same text, even through a changed state, shows nothing new.
    console.MoveCursor(1, 1);
    console.PrintText("HELLO");
    console.MoveCursor(1, 1);
    console.PrintText("hello");
    console.PollKey();
  }
  EXPECT_EQ(terminal.NewFrameCount(), 1);

  console.MoveCursor(3, 4);  // the cursor alone is a change
  console.PollKey();
  EXPECT_EQ(terminal.NewFrameCount(), 2);
  EXPECT_EQ(terminal.CursorRow(), 3);
  EXPECT_EQ(terminal.CursorColumn(), 4);

  console.SetForeground(2);  // a colour nobody used yet changes nothing shown
  console.PollKey();
  EXPECT_EQ(terminal.NewFrameCount(), 2);
  console.PrintText("x");
  console.PollKey();
  EXPECT_EQ(terminal.ForegroundAt(3, 4), 2);
  EXPECT_EQ(terminal.NewFrameCount(), 3);
}

TEST(ConsolePresent, OncePerPollAndBeforeBlocking) {
  ScriptedTerminal terminal("abcdef<wait>");
  Console console(terminal);
  console.PrintText("one");
  // The first poll takes in all six ready keys and hands out one; the other five stay queued.
  EXPECT_EQ(console.PollKey().Text(), "a");  // six keys read, one present
  EXPECT_EQ(terminal.PresentCount(), 1);
  console.PrintText("two");
  // The queued keys do not end this wait, and "two" must be on the terminal before the console
  // blocks, or the user would wait in front of an old screen.
  EXPECT_THROW(console.WaitKeyPress(), ScriptEnd);
  EXPECT_EQ(terminal.RowText(1), "onetwo");
  EXPECT_EQ(terminal.PresentCount(), 2);
  EXPECT_EQ(terminal.CursorColumn(), 7);
}

TEST(ConsolePresent, CursorPastTheRowIsShownInColumn80) {
  ScriptedTerminal terminal;
  Console console(terminal);
  console.PrintText(std::string(80, 'x'));
  console.PollKey();
  EXPECT_EQ(console.CursorColumn(), 81);
  EXPECT_EQ(terminal.CursorColumn(), 80);
}

TEST(ConsolePresent, WaitWhileIdleSleepsOnlyWhenNothingChanged) {
  ScriptedTerminal terminal;
  Console console(terminal);
  console.PrintText("pass");
  console.WaitWhileIdle();  // changed: returns at once, and shows it
  EXPECT_EQ(terminal.RowText(1), "pass");
  // The same text from the same place also leaves the cursor where it was, in column 5; a moved
  // cursor alone would count as a change.
  console.MoveCursor(1, 1);
  console.PrintText("pass");
  EXPECT_THROW(console.WaitWhileIdle(), ScriptEnd);  // the same again: it waits

  terminal.AddKeys("q");
  console.WaitWhileIdle();  // the key arriving ends the wait and stays queued
  EXPECT_EQ(console.PollKey().Text(), "q");
  terminal.AddKeys("r<wait>");
  console.WaitWhileIdle();
  console.WaitWhileIdle();  // a key is queued: no wait
  EXPECT_EQ(console.PollKey().Text(), "r");
}

TEST(ConsoleScreenSize, BigEnoughWindowJustBlanks) {
  ScriptedTerminal terminal("", {100, 60});
  Console console(terminal);
  console.MoveCursor(50, 3);
  console.PrintText("old");
  console.SetScreenSize(80, 50);
  // Setting the size blanks row 50 as well, which ClearScreen leaves alone.
  EXPECT_EQ(RowText(console.Screen(), 50), "");
  EXPECT_EQ(console.CursorRow(), 1);
  EXPECT_EQ(console.CursorColumn(), 1);
  EXPECT_EQ(terminal.SizeRequestCount(), 0);
  EXPECT_EQ(terminal.SizeNoticeCount(), 0);
  EXPECT_EQ(ErrorOf([&] { console.SetScreenSize(80, 25); }), 5);
}

TEST(ConsoleScreenSize, TerminalThatFollowsTheRequestNeedsNoNotice) {
  // No "<wait>" stands before the resize, so the new size is already there when the console looks
  // again after its request.
  ScriptedTerminal terminal("<resize:80x50>", {80, 25});
  Console console(terminal);
  console.SetScreenSize(80, 50);
  EXPECT_EQ(terminal.SizeRequestCount(), 1);
  EXPECT_EQ(terminal.SizeNoticeCount(), 0);
}

// At 80x25 the first notice appears. "b" is queued, and 90x40 is wide enough but ten rows short,
// so a second notice gives the new size. 120x50 ends the wait; "c" comes after a further pause and
// is left for WaitForKey.
TEST(ConsoleScreenSize, NoticeUntilTheWindowIsBigEnough) {
  // Typed-ahead keys stay queued, and so do keys typed at the notice other than Esc and Ctrl+C.
  ScriptedTerminal terminal("a<wait>b<resize:90x40><wait><resize:120x50><wait>c", {80, 25});
  Console console(terminal);
  console.SetScreenSize(80, 50);
  EXPECT_EQ(terminal.SizeNoticeCount(), 2);
  EXPECT_EQ(terminal.NoticeFound(), (TerminalSize{90, 40}));
  EXPECT_EQ(console.PollKey().Text(), "a");
  EXPECT_FALSE(terminal.ShowingSizeNotice());
  EXPECT_EQ(console.PollKey().Text(), "b");
  EXPECT_EQ(console.WaitForKey().Text(), "c");
  EXPECT_FALSE(console.RefusedSize());
}

TEST(ConsoleKeys, AFloodOfKeysIsCutAtTheQueueLimitWithOneBeep) {
  // Typed ahead in one go, as a paste: what does not fit is refused, the rest kept in order.
  const std::size_t limit = Console::kKeyQueueLimit;
  std::string keys;
  // The letters run through the alphabet again and again, so a lost or swapped key shows up as the
  // wrong letter at its place.
  for (std::size_t i = 0; i < limit + 1000; ++i) keys += static_cast<char>('a' + i % 26);
  ScriptedTerminal terminal(keys + "<wait>z");
  Console console(terminal);
  std::size_t taken = 0;
  for (std::string key = console.PollKey().Text(); !key.empty(); key = console.PollKey().Text()) {
    ASSERT_EQ(key, std::string(1, static_cast<char>('a' + taken % 26))) << taken;
    ++taken;
  }
  EXPECT_EQ(taken, limit);
  EXPECT_EQ(terminal.BeepCount(), 1);
  // Once there is room again, keys are taken as before.
  EXPECT_EQ(console.WaitForKey().Text(), "z");
  EXPECT_EQ(terminal.BeepCount(), 1);
}

TEST(ConsoleScreenSize, RefusingTheNoticeIsError5) {
  for (const char* refusal : {"<esc>", "<Ctrl+C>"}) {
    // The "<wait>" makes the refusal an answer to the notice instead of a key typed ahead.
    ScriptedTerminal terminal(std::string("<wait>") + refusal + "<resize:70x30>", {80, 25});
    Console console(terminal);
    EXPECT_EQ(ErrorOf([&] { console.SetScreenSize(80, 50); }), 5) << refusal;
    // The size kept is the one the window had when the user refused. The later change to 70x30 is
    // too small as well but brings no second notice.
    EXPECT_EQ(console.RefusedSize(), (TerminalSize{80, 25})) << refusal;
    // From now on the screen is shown as it is, clipped by the terminal.
    console.PrintText("error");
    EXPECT_EQ(console.PollKey().Text(), "") << refusal;
    EXPECT_EQ(terminal.SizeNoticeCount(), 1) << refusal;
    EXPECT_EQ(terminal.RowText(1), "error") << refusal;
  }
}

TEST(ConsoleScreenSize, ShrinkingLaterShowsTheNoticeAndGoesOn) {
  ScriptedTerminal terminal("k<resize:80x49><wait><resize:80x50>");
  Console console(terminal);
  console.SetScreenSize(80, 50);
  console.PrintText("kept");
  // The poll reads "k" and then a window one row short, so it blocks under the notice until 80x50
  // comes, and only then returns the key.
  EXPECT_EQ(console.PollKey().Text(), "k");
  EXPECT_EQ(terminal.SizeNoticeCount(), 1);
  EXPECT_FALSE(terminal.ShowingSizeNotice());
  EXPECT_EQ(terminal.RowText(1), "kept");
  const int presents = terminal.PresentCount();

  // Back to a good size, whatever the terminal showed is drawn again even if unchanged.
  terminal.AddKeys("<resize:100x50>");
  console.PollKey();
  EXPECT_EQ(terminal.PresentCount(), presents + 1);
  terminal.AddKeys("<wait>j");
  EXPECT_EQ(console.WaitForKey().Text(), "j");
}

// The minimum size applies from the first SetScreenSize call on; until then a window of 40x20 is
// accepted without a word.
TEST(ConsoleScreenSize, NoNoticeBeforeTheProgramAskedForTheSize) {
  ScriptedTerminal terminal("<resize:40x20>x");
  Console console(terminal);
  EXPECT_EQ(console.PollKey().Text(), "x");
  EXPECT_EQ(terminal.SizeNoticeCount(), 0);
}

}  // namespace

namespace {

// A clock of the sound for held frames: the samples up to `heard_up_to` have been heard.
struct HeardClock {
  uint64_t heard_up_to = 0;
  int64_t operator()(uint64_t sample) const {
    return sample <= heard_up_to ? 0 : std::numeric_limits<int64_t>::max() / 2;
  }
};

}  // namespace

// Frames held for their sound reach the terminal in order, each once its sample is heard and not
// before; what is printed after a held frame waits behind it, and letting go shows it at once.
TEST(ConsoleHeldFrames, EachShownWhenItsSampleIsHeardAndNotBefore) {
  ScriptedTerminal terminal;
  Console console(terminal);
  HeardClock heard;
  console.SetHeardClock([&heard](uint64_t sample) { return heard(sample); });
  console.PrintText("shown1");
  console.PollKey();
  const int presents = terminal.PresentCount();
  console.MoveCursor(1, 1);
  console.PrintText("first2");
  console.HoldFrame(100);
  console.HoldFrame(100);  // nothing new since: no frame of its own
  console.MoveCursor(1, 1);
  console.PrintText("second");
  console.HoldFrame(200);
  console.MoveCursor(1, 1);
  console.PrintText("later3");  // not held: waits behind the held frames
  struct Step {
    uint64_t heard_up_to;
    const char* shown;
    std::optional<int64_t> next_showing;
  };
  const Step steps[] = {
      {99, "shown1", heard(100)},   // nothing heard yet of either frame
      {100, "first2", heard(200)},  // the first is due, the second not yet
      {150, "first2", heard(200)},
      {200, "later3", std::nullopt},  // the second, and what waited behind it
  };
  for (const Step& step : steps) {
    heard.heard_up_to = step.heard_up_to;
    console.PollKey();
    EXPECT_EQ(terminal.RowText(1), step.shown) << "heard up to " << step.heard_up_to;
    EXPECT_EQ(console.NextShowingNs(), step.next_showing) << "heard up to " << step.heard_up_to;
  }
  EXPECT_EQ(terminal.PresentCount(), presents + 3);

  console.MoveCursor(1, 1);
  console.PrintText("third4");
  console.HoldFrame(300);
  console.MoveCursor(1, 1);
  console.PrintText("stop!5");
  console.ShowHeldFramesNow();  // a key ended playback: the screen as it is now, at once
  console.PollKey();
  EXPECT_EQ(terminal.RowText(1), "stop!5");
  EXPECT_EQ(console.NextShowingNs(), std::nullopt);
}

// Without a clock of the sound (no device to wait for) nothing is held.
TEST(ConsoleHeldFrames, NothingHeldWithoutAClock) {
  ScriptedTerminal terminal;
  Console console(terminal);
  console.PrintText("at once");
  console.HoldFrame(1000);
  console.PollKey();
  EXPECT_EQ(terminal.RowText(1), "at once");
  EXPECT_EQ(console.NextShowingNs(), std::nullopt);
}

// A wait for a key does not sleep past a held frame's moment: the frame is on the terminal by
// the time the key comes.
TEST(ConsoleHeldFrames, WaitForAKeyShowsAHeldFrameWhenItIsDue) {
  ScriptedTerminal terminal("<wait>x");
  Console console(terminal);
  const int64_t due_ns = MonotonicNs() + 20000000;
  console.SetHeardClock([due_ns](uint64_t) { return due_ns; });
  console.PrintText("held");
  console.HoldFrame(1);
  EXPECT_EQ(console.WaitForKey().Text(), "x");
  EXPECT_GE(MonotonicNs(), due_ns);
  EXPECT_EQ(terminal.RowText(1), "held");
}

// The moment of a sound the device has not begun moves on with the clock: it is due as soon as it
// is asked for, and a wait for a key shows the frame rather than finding it due without end.
TEST(ConsoleHeldFrames, AFrameWhoseMomentMovesWithTheClockIsShownByTheWait) {
  ScriptedTerminal terminal("<wait>x");
  Console console(terminal);
  console.SetHeardClock([](uint64_t) { return MonotonicNs(); });
  console.PrintText("held");
  console.HoldFrame(1);
  EXPECT_EQ(console.WaitForKey().Text(), "x");
  EXPECT_EQ(terminal.RowText(1), "held");
  EXPECT_EQ(console.NextShowingNs(), std::nullopt);
}
