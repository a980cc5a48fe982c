// The main menu and its pages as a user sees them in an 80 x 50 terminal.

#include <string>
#include <vector>

#include "page_texts.h"
#include "terminal_session.h"

namespace {

const std::string kTitleRow = std::string(31, ' ') + "*** LURUTIN ***";
const std::vector<std::string> kMenuRows = {
    "1. Aloita musiikin tekeminen",
    "2. Ohjeet",
    "3. Kiitokset",
    "4. Lopeta",
};

testing::AssertionResult ShowsMenu(TerminalSession& session) {
  std::vector<std::string> rows = {kTitleRow, "", ""};
  rows.insert(rows.end(), kMenuRows.begin(), kMenuRows.end());
  return session.WaitForScreen(rows, 2);
}

TEST(MainMenu, DrawnInGreenWithTheTitleCentred) {
  TerminalSession session;
  ASSERT_TRUE(ShowsMenu(session));
  EXPECT_EQ(session.TextAt(2, 32, 15), "*** LURUTIN ***");
  for (int column = 32; column <= 46; ++column) {
    EXPECT_EQ(session.ForegroundAt(2, column), 2) << "title column " << column;
  }
  for (int row = 5; row <= 8; ++row) {
    for (int column = 1; column <= static_cast<int>(kMenuRows[row - 5].size()); ++column) {
      EXPECT_EQ(session.ForegroundAt(row, column), 2) << "row " << row << " column " << column;
    }
  }
  EXPECT_FALSE(session.CursorVisible());
}

TEST(MainMenu, FourAndEscEndTheProgram) {
  for (const char* key : {"4", "\x1b"}) {
    TerminalSession session;
    ASSERT_TRUE(ShowsMenu(session));
    session.SendKeys(key);
    EXPECT_EQ(session.WaitForExit(), ExitStatus::Code(0)) << "key " << int{key[0]};
    EXPECT_TRUE(session.TerminalRestored()) << "key " << int{key[0]};
  }
}

TEST(MainMenu, OtherKeysStartNothingAndWriteNothing) {
  TerminalSession session;
  ASSERT_TRUE(ShowsMenu(session));
  // The first redraw blanks the rows in green where the start left them grey.
  const size_t first = session.BytesReceived();
  session.SendKeys("x");
  ASSERT_TRUE(session.WaitUntil([&] { return session.BytesReceived() > first; }, "the redraw"));
  ASSERT_TRUE(session.WaitForQuiet(Timeout{200}));
  const size_t drawn = session.BytesReceived();
  const std::vector<std::function<void()>> presses = {
      [&] { session.SendKeys("x"); },
      [&] { session.SendKeys("5"); },
      [&] { session.SendKeys("0"); },
      [&] { session.Press("Enter"); },
      [&] { session.Press("Backspace"); },
      [&] { session.Press("Up"); },
      [&] { session.Press("F1"); },
      [&] { session.Press("Ctrl+Left"); },
      [&] { session.Press("Alt+Q"); },
      // Alt with a key is neither the key nor Esc: 1 would open the editor, 4 and Esc end.
      [&] { session.Press("Alt+1"); },
      [&] { session.Press("Alt+4"); },
      [&] { session.Press("Alt+Enter"); },
      [&] { session.Press("Alt+Esc"); },
      [&] { session.Type("\x84"); },
      [&] { session.SendKeys("\x03"); },
  };
  for (size_t i = 0; i < presses.size(); ++i) {
    presses[i]();
    // The menu is cleared and drawn again, the same as before: nothing reaches the terminal.
    ASSERT_TRUE(session.WaitForQuiet(Timeout{150})) << "press " << i;
    EXPECT_TRUE(ShowsMenu(session)) << "press " << i;
  }
  EXPECT_EQ(session.BytesReceived(), drawn);
  EXPECT_TRUE(session.Running());
  session.SendKeys("4");
  EXPECT_EQ(session.WaitForExit(), ExitStatus::Code(0));
}

TEST(MainMenu, HelpAndCreditsPagesAndBack) {
  struct Case {
    const char* choice;
    const std::vector<std::string>& rows;
    std::function<void(TerminalSession&)> close;
  };
  const Case cases[] = {
      {"2", kHelpRows, [](TerminalSession& s) { s.SendKeys("x"); }},
      {"2", kHelpRows, [](TerminalSession& s) { s.Press("F1"); }},  // an extended key too
      {"3", kCreditsRows, [](TerminalSession& s) { s.SendKeys("4"); }},
      {"3", kCreditsRows, [](TerminalSession& s) { s.Press("Esc"); }},
  };
  TerminalSession session;
  for (const Case& c : cases) {
    ASSERT_TRUE(ShowsMenu(session)) << c.choice;
    session.SendKeys(c.choice);
    ASSERT_TRUE(session.WaitForScreen(c.rows)) << c.choice;
    EXPECT_EQ(session.ForegroundAt(1, 1), 2) << c.choice;  // the colour the menu set
    c.close(session);
    // The key that closed the page is taken: the menu is back and waits for a new one.
    EXPECT_TRUE(ShowsMenu(session)) << c.choice;
    EXPECT_TRUE(session.WaitForQuiet(Timeout{150}));
    EXPECT_TRUE(session.Running()) << c.choice;
  }
  session.SendKeys("4");
  EXPECT_EQ(session.WaitForExit(), ExitStatus::Code(0));
  EXPECT_TRUE(session.TerminalRestored());
}

}  // namespace
