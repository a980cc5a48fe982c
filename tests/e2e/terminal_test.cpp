// The program on a real pseudo-terminal: the window size it needs, and the terminal left as it
// was found on every way out.

#include <signal.h>

#include <string>
#include <vector>

#include "terminal_session.h"

namespace {

// The 31 blanks put the title at column 32 of row 2, so this checks the screen's place in the
// window as well as its text.
testing::AssertionResult ShowsMenuTitle(TerminalSession& session) {
  return session.WaitForRow(2, std::string(31, ' ') + "*** LURUTIN ***");
}

// Joins the rows so that a text can be found whichever row it stands on. The blank after each row
// keeps the end of one from running into the next, where "80 x 5" and "0" would read as "80 x 50".
std::string AllRows(const TerminalSession& session) {
  std::string all;
  for (int row = 1; row <= session.Screen().Size().rows; ++row) {
    all += session.RowUtf8(row) + " ";
  }
  return all;
}

// Waits until the size needed, the size found and the way out are all on the screen together.
// Passing another `found` after a resize tells the redrawn notice from the one before it.
testing::AssertionResult ShowsNotice(TerminalSession& session, const std::string& found) {
  return session.WaitUntil(
      [&] {
        // One copy per poll, so the three searches look at the same screen.
        const std::string all = AllRows(session);
        return all.find("80 x 50") != std::string::npos && all.find(found) != std::string::npos &&
               all.find("Esc") != std::string::npos;
      },
      "the too-small notice for " + found);
}

// 80 x 24 is wide enough but too low, and 100 x 40 still is, so extra width must not make up for
// missing rows. Only 80 x 50 brings the menu.
TEST(Lurutin, TooSmallWindowAsksToGrowShowsTheNoticeAndGoesOnWhenEnlarged) {
  SessionOptions options;
  options.size = {80, 24};
  TerminalSession session(options);
  ASSERT_TRUE(ShowsNotice(session, "80 x 24"));
  // An assertion that stops the test, because front() on an empty list is undefined.
  ASSERT_FALSE(session.Screen().SizeRequests().empty());
  EXPECT_EQ(session.Screen().SizeRequests().front(), (ScreenSize{80, 50}));
  session.Resize({100, 40});  // still too few rows
  ASSERT_TRUE(ShowsNotice(session, "100 x 40"));
  session.Resize({80, 50});
  ASSERT_TRUE(ShowsMenuTitle(session));
  EXPECT_TRUE(session.WaitForRow(5, "1. Aloita musiikin tekeminen"));
  EXPECT_EQ(session.TrimmedRow(1), "");  // nothing of the notice is left
  EXPECT_EQ(session.TrimmedRow(3), "");
}

// Where there is a display, the notice and the words left after the program tell of the window.
TEST(Lurutin, TooSmallWindowOffersTheProgramsOwnWindowWhereThereIsADisplay) {
  // Written in UTF-8, hence the comparison with RowUtf8 below.
  const std::string offer = "lurutin --window n\u00e4ytt\u00e4\u00e4 ruudun omassa ikkunassa.";
  const std::string told = "lurutin: `lurutin --window` shows the screen in a window";
  for (const bool display : {false, true}) {
    SCOPED_TRACE(display ? "DISPLAY set" : "no display");
    SessionOptions options;
    options.size = {80, 24};
    if (display) options.environment = {{"DISPLAY", ":97"}};
    TerminalSession session(options);
    ASSERT_TRUE(ShowsNotice(session, "80 x 24"));
    if (display) {
      EXPECT_TRUE(session.WaitUntil([&] { return session.RowUtf8(3) == offer; }, "the offer"));
    } else {
      EXPECT_EQ(AllRows(session).find("--window"), std::string::npos) << session.Dump();
    }
    session.SendKeys("\x1b");
    ASSERT_TRUE(session.WaitForTextAnywhere("VIRHE numero 5! Ohjelma lopetetaan"));
    session.SendKeys("x");
    EXPECT_EQ(session.WaitForExit(), ExitStatus::Code(0));
    // One comparison covers both runs: the words must be there with a display and absent without
    // one. It comes after the exit, when the screen holds what the program left behind.
    EXPECT_EQ(AllRows(session).find(told) != std::string::npos, display) << session.Dump();
  }
}

// Here both sides are too small, but the terminal grants the request, so the menu must come
// without any resize by the test.
TEST(Lurutin, TerminalThatGrowsOnRequestGoesStraightToTheMenu) {
  SessionOptions options;
  options.size = {70, 30};
  options.grant_size_requests = true;
  TerminalSession session(options);
  ASSERT_TRUE(ShowsMenuTitle(session));
  EXPECT_EQ(session.Screen().Size(), (ScreenSize{80, 50}));
  EXPECT_EQ(AllRows(session).find("Esc"), std::string::npos) << session.Dump();
}

// Esc and the Ctrl+C byte must end alike: the error message, a wait for a key, then exit code 0.
TEST(Lurutin, RefusingTheNoticeIsError5) {
  for (const char* refusal : {"\x1b", "\x03"}) {
    SessionOptions options;
    options.size = {80, 24};
    TerminalSession session(options);
    ASSERT_TRUE(ShowsNotice(session, "80 x 24"));
    session.SendKeys(refusal);
    ASSERT_TRUE(session.WaitForTextAnywhere("VIRHE numero 5! Ohjelma lopetetaan"));
    EXPECT_TRUE(session.Running());  // until a key is pressed
    session.SendKeys("x");
    EXPECT_EQ(session.WaitForExit(), ExitStatus::Code(0));
    EXPECT_TRUE(session.TerminalRestored());
    // Back on the main screen the reason is told in words.
    EXPECT_NE(AllRows(session).find("80 x 50"), std::string::npos) << session.Dump();
  }
}

// A centred screen would sit 20 columns to the right and 5 rows down in 120 x 60. The title at its
// usual row and column rules that out.
TEST(Lurutin, LargerWindowShowsTheScreenTopLeft) {
  SessionOptions options;
  options.size = {120, 60};
  TerminalSession session(options);
  ASSERT_TRUE(ShowsMenuTitle(session));
  EXPECT_TRUE(session.WaitForRow(8, "4. Lopeta"));
  for (int row = 51; row <= 60; ++row) EXPECT_EQ(session.TrimmedRow(row), "") << row;
}

TEST(Lurutin, IdleMenuWritesNothing) {
  TerminalSession session;
  ASSERT_TRUE(ShowsMenuTitle(session));
  // Lets the drawing of the menu finish first, or its last bytes would count as idle output.
  ASSERT_TRUE(session.WaitForQuiet(Timeout{200}));
  const size_t drawn = session.BytesReceived();
  ASSERT_TRUE(session.WaitForQuiet(Timeout{1500}));
  EXPECT_EQ(session.BytesReceived(), drawn);
}

TEST(Lurutin, TerminalLeftAsFoundOnEveryWayOut) {
  struct Case {
    const char* name;
    std::function<void(TerminalSession&)> end;
    ExitStatus status;
  };
  // The inner lambda copies `number`, since it is called after the outer one has returned and a
  // reference would dangle.
  const auto signal = [](int number) { return [=](TerminalSession& s) { s.SendSignal(number); }; };
  const Case cases[] = {
      {"4", [](TerminalSession& s) { s.SendKeys("4"); }, ExitStatus::Code(0)},
      {"Esc", [](TerminalSession& s) { s.Press("Esc"); }, ExitStatus::Code(0)},
      {"SIGTERM", signal(SIGTERM), ExitStatus::Signal(SIGTERM)},
      {"SIGHUP", signal(SIGHUP), ExitStatus::Signal(SIGHUP)},
      {"SIGINT", signal(SIGINT), ExitStatus::Signal(SIGINT)},
      {"SIGSEGV", signal(SIGSEGV), ExitStatus::Signal(SIGSEGV)},
      {"SIGABRT", signal(SIGABRT), ExitStatus::Signal(SIGABRT)},
  };
  for (const Case& c : cases) {
    TerminalSession session;
    // The ending must wait for the menu: a signal sent earlier could arrive before the program had
    // changed anything on the terminal.
    ASSERT_TRUE(ShowsMenuTitle(session)) << c.name;
    c.end(session);
    // For the signals the process must still be seen to die of that very signal, so restoring the
    // terminal may not turn it into an ordinary exit.
    EXPECT_EQ(session.WaitForExit(), c.status) << c.name;
    EXPECT_TRUE(session.TerminalRestored()) << c.name;
  }
}

// From the menu into the editor and its note length prompt, a line input.
testing::AssertionResult OpenLengthPrompt(TerminalSession& session) {
  // Failures are returned rather than asserted, as ASSERT_ macros work only in functions returning
  // void. The caller's ASSERT_TRUE then shows the message of the step that failed.
  if (auto shown = ShowsMenuTitle(session); !shown) return shown;
  session.SendKeys("1");
  // The menu has its title on row 2, so an empty row 2 means the menu is gone and "L" will not be
  // typed into it.
  if (auto editor = session.WaitUntil([&] { return session.TrimmedRow(2).empty(); }, "the editor");
      !editor) {
    return editor;
  }
  session.SendKeys("L");
  return session.WaitUntil(
      [&] { return AllRows(session).find("Nuotin pituus") != std::string::npos; },
      "the note length prompt");
}

TEST(Lurutin, BreakInALineInputLeavesTheTerminalAsFound) {
  TerminalSession session;
  ASSERT_TRUE(OpenLengthPrompt(session));
  EXPECT_TRUE(session.CursorVisible());  // shown while a line is edited
  // The break comes with two digits already typed, in the middle of an edit.
  session.SendKeys("12\x03");
  ASSERT_TRUE(session.WaitUntil(
      [&] { return AllRows(session).find("Hit any key to return to system") != std::string::npos; },
      "the break message"));
  session.SendKeys("x");
  // Only the kind is compared: after a break any exit code will do, but not death by a signal.
  EXPECT_EQ(session.WaitForExit().kind, ExitStatus::Kind::Exited);
  EXPECT_TRUE(session.TerminalRestored());
}

TEST(Lurutin, TinyWindowDuringALineInputLeavesNoGarbage) {
  TerminalSession session;
  ASSERT_TRUE(OpenLengthPrompt(session));
  session.SendKeys("12");
  ASSERT_TRUE(session.WaitUntil(
      [&] { return AllRows(session).find("(1-64): 12") != std::string::npos; }, "12 typed"));
  // The copy below must not catch a half-drawn screen, as every row is compared with it later.
  ASSERT_TRUE(session.WaitForQuiet(Timeout{200}));
  std::vector<std::string> before;
  // Row 1 goes to index 0, hence `row - 1` in the comparison.
  for (int row = 1; row <= 50; ++row) before.push_back(session.RowText(row));
  const int cursor_row = session.CursorRow();
  const int cursor_column = session.CursorColumn();

  session.Resize({10, 5});
  ASSERT_TRUE(ShowsNotice(session, "10 x 5"));
  session.Resize({80, 50});
  ASSERT_TRUE(session.WaitForQuiet(Timeout{300}));
  for (int row = 1; row <= 50; ++row) {
    EXPECT_EQ(session.RowText(row), before[row - 1]) << "row " << row << "\n" << session.Dump();
  }
  EXPECT_EQ(session.CursorRow(), cursor_row);
  EXPECT_EQ(session.CursorColumn(), cursor_column);
  EXPECT_TRUE(session.CursorVisible());
  // The line input goes on where it was.
  session.SendKeys("3");
  EXPECT_TRUE(session.WaitForText(cursor_row, "123"));
  // One digit more moves the cursor one column, so the input kept its own position as well as its
  // text.
  EXPECT_EQ(session.CursorColumn(), cursor_column + 1);
}

TEST(Lurutin, LongPasteAndBrokenInputAtTheMenu) {
  TerminalSession session;
  ASSERT_TRUE(ShowsMenuTitle(session));
  std::string paste(400, 'x');
  // Broken UTF-8, escape sequences, a three-byte character and control bytes, put in after 50
  // plain keys. Esc alone ends the program and "1" opens the editor, so a sequence taken apart
  // into single keys would show in the checks below.
  paste.insert(50, "\xff\xfe\xc3(\x1b[99;99~\x1b[?1;2c\xe2\x82\xac\x01\x02\x7f\t");
  session.SendKeys(paste);
  ASSERT_TRUE(session.WaitForQuiet(Timeout{300}));
  EXPECT_TRUE(session.Running());
  EXPECT_TRUE(ShowsMenuTitle(session));
  EXPECT_TRUE(session.WaitForRow(8, "4. Lopeta"));
  // The menu takes the pasted keys one per further key press; a signal ends the wait.
  session.SendSignal(SIGTERM);
  EXPECT_EQ(session.WaitForExit(), ExitStatus::Signal(SIGTERM));
  EXPECT_TRUE(session.TerminalRestored());
}

}  // namespace
