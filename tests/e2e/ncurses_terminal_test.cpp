// The terminal back end on a real pseudo-terminal, driven by the probe program: what reaches
// the screen, which key texts come back, and how the terminal is left on every way out.

#include <signal.h>

#include <string>

#include "terminal_session.h"

namespace {

constexpr int kKeyRow = 12;    // the probe shows the last key text here, in hex
constexpr int kCountRow = 13;  // and here the number of keys, resizes and the size

SessionOptions Probe(ScreenSize size = {80, 50}, std::string term = "xterm-256color") {
  SessionOptions options;
  options.program = LURUTIN_TERMINAL_PROBE;
  options.size = size;
  options.term = std::move(term);
  return options;
}

// The probe's picture: every byte in rows 1-8, 32 to a row.
std::string PictureRow(int row) {
  std::string text;
  for (int byte = (row - 1) * 32; byte < row * 32; ++byte) {
    text += static_cast<char>(byte == 0 ? ' ' : byte);  // byte 0 shows as a blank
  }
  return text;
}

testing::AssertionResult ShowsPicture(TerminalSession& session, int columns = 80) {
  for (int row = 1; row <= 8; ++row) {
    const std::string expected = PictureRow(row).substr(0, static_cast<size_t>(columns));
    if (session.TextAt(row, 1, expected.size()) != expected) {
      return testing::AssertionFailure() << "picture row " << row << " differs\n" << session.Dump();
    }
  }
  return testing::AssertionSuccess();
}

testing::AssertionResult Started(TerminalSession& session) {
  return session.WaitForText(kCountRow, "keys 0");
}

TEST(NcursesTerminal, ShowsEveryCodePageCharacterAndColour) {
  TerminalSession session(Probe());
  ASSERT_TRUE(Started(session));
  EXPECT_TRUE(ShowsPicture(session));
  EXPECT_EQ(session.RowUtf8(5).substr(0, 16), "\u00c7\u00fc\u00e9\u00e2\u00e4\u00e0\u00e5\u00e7");
  for (int colour = 0; colour < 32; ++colour) {
    EXPECT_EQ(session.ForegroundAt(10, 1 + colour), colour) << "colour " << colour;
  }
  for (int colour = 0; colour < 8; ++colour) {
    EXPECT_EQ(session.BackgroundAt(11, 1 + colour), colour) << "background " << colour;
  }
  EXPECT_EQ(session.TextAt(50, 80, 1), "Z");  // the bottom-right corner is drawn too
  EXPECT_TRUE(session.AlternateScreen());
  EXPECT_FALSE(session.CursorVisible());
}

TEST(NcursesTerminal, FewerColoursFallBack) {
  {
    TerminalSession session(Probe({80, 50}, "xterm"));  // eight colours: bright ones in bold
    ASSERT_TRUE(Started(session));
    for (int colour = 0; colour < 16; ++colour) {
      EXPECT_EQ(session.ForegroundAt(10, 1 + colour), colour) << "colour " << colour;
    }
  }
  {
    TerminalSession session(Probe({80, 50}, "vt100"));  // none at all: the text still right
    ASSERT_TRUE(Started(session));
    EXPECT_TRUE(ShowsPicture(session));
  }
}

TEST(NcursesTerminal, SizeIsTheWindowsNotTheEnvironments) {
  SessionOptions options = Probe({90, 52});
  options.environment = {{"COLUMNS", "40"}, {"LINES", "10"}};
  TerminalSession session(options);
  EXPECT_TRUE(session.WaitForText(kCountRow, "size 90x52"));
}

TEST(NcursesTerminal, WithoutUtf8ShowsAsciiStandIns) {
  SessionOptions options = Probe();
  options.environment = {{"LANG", "C"}, {"LC_ALL", "C"}};
  TerminalSession session(options);
  ASSERT_TRUE(Started(session));
  EXPECT_EQ(session.TextAt(5, 1, 32), "CueaaaaceeeiiiAAEaAooouuyOUcLYPf");
  EXPECT_EQ(session.TextAt(3, 1, 32), PictureRow(3));
}

TEST(NcursesTerminal, KeysBecomeKeyTexts) {
  struct Case {
    const char* name;
    std::function<void(TerminalSession&)> press;
    const char* shown;
  };
  const auto press = [](const char* key) { return [=](TerminalSession& s) { s.Press(key); }; };
  const auto bytes = [](std::string text) { return [=](TerminalSession& s) { s.SendKeys(text); }; };
  const Case cases[] = {
      {"letter", bytes("a"), "key 61"},
      {"a-umlaut", [](TerminalSession& s) { s.Type("\x84"); }, "key 84"},
      {"O-umlaut", [](TerminalSession& s) { s.Type("\x99"); }, "key 99"},
      {"Backspace", press("Backspace"), "key 08"},
      {"Ctrl+H", bytes("\x08"), "key 08"},
      {"Enter", press("Enter"), "key 0d"},
      {"Tab", press("Tab"), "key 09"},
      {"Esc", press("Esc"), "key 1b"},
      {"Ctrl+C", bytes("\x03"), "key 03"},
      {"Up", press("Up"), "key 00 48"},
      {"Down", press("Down"), "key 00 50"},
      {"Left", press("Left"), "key 00 4b"},
      {"Right", press("Right"), "key 00 4d"},
      {"Home", press("Home"), "key 00 47"},
      {"End", press("End"), "key 00 4f"},
      {"PgUp", press("PgUp"), "key 00 49"},
      {"PgDn", press("PgDn"), "key 00 51"},
      {"Insert", press("Ins"), "key 00 52"},
      {"Delete", press("Del"), "key 00 53"},
      {"F1", press("F1"), "key 00 3b"},
      {"F5", press("F5"), "key 00 3f"},
      {"F10", press("F10"), "key 00 44"},
      {"F11", press("F11"), "key 00 85"},
      {"F12", press("F12"), "key 00 86"},
      {"Ctrl+Left", press("Ctrl+Left"), "key 00 73"},
      {"Ctrl+Right", press("Ctrl+Right"), "key 00 74"},
      {"Ctrl+End", press("Ctrl+End"), "key 00 75"},
      {"Ctrl+Home", press("Ctrl+Home"), "key 00 77"},
      {"Alt+Q", press("Alt+Q"), "key 00 10"},
      {"Alt+M", press("Alt+M"), "key 00 32"},
      {"Alt+1", press("Alt+1"), "key 00 78"},
      {"Alt+0", press("Alt+0"), "key 00 81"},
      {"Alt+Enter", press("Alt+Enter"), "key 00 1c"},
      {"Alt+Backspace", press("Alt+Backspace"), "key 00 0e"},
      {"Alt+Tab", press("Alt+Tab"), "key 00 a5"},
      {"Alt+.", press("Alt+."), "key 00 34"},
      {"Alt+Space", press("Alt+Space"), "key 20"},
      {"Alt+Esc", press("Alt+Esc"), "key 00 01"},
  };
  TerminalSession session(Probe());
  ASSERT_TRUE(Started(session));
  int keys = 0;
  for (const Case& c : cases) {
    c.press(session);
    ++keys;
    // One key text per press, and the right one.
    EXPECT_TRUE(session.WaitForText(kCountRow, "keys " + std::to_string(keys) + " ")) << c.name;
    EXPECT_EQ(session.TrimmedRow(kKeyRow), c.shown) << c.name;
  }
}

TEST(NcursesTerminal, BadInputIsDroppedOrTakenWhole) {
  TerminalSession session(Probe());
  ASSERT_TRUE(Started(session));
  // A paste longer than any line input, with broken UTF-8, a character outside code page 437
  // and an unknown escape sequence in the middle: exactly the 301 known characters arrive.
  std::string paste(300, 'x');
  paste.insert(100, "\xff\xc3(\xe2\x82\xac\x1b[99;99~");
  paste += "\xc3\xa4";
  session.SendKeys(paste);
  EXPECT_TRUE(session.WaitForRow(kCountRow, "keys 302 resizes 0 size 80x50"));
  EXPECT_EQ(session.TrimmedRow(kKeyRow), "key 84");
  EXPECT_TRUE(ShowsPicture(session));
}

TEST(NcursesTerminal, WritesOnlyWhatChangedInOneWriteAndNothingWhileIdle) {
  TerminalSession session(Probe());
  ASSERT_TRUE(Started(session));
  ASSERT_TRUE(session.WaitForQuiet(Timeout{200}));
  const size_t drawn = session.BytesReceived();
  const WriteCounts idle = session.ProgramWrites();
  ASSERT_TRUE(session.WaitForQuiet(Timeout{1000}));
  EXPECT_EQ(session.BytesReceived(), drawn);
  if (kExactWriteCounts) {
    EXPECT_EQ(session.ProgramWrites().calls, idle.calls);
  }

  session.SendKeys("a");
  ASSERT_TRUE(session.WaitForText(kKeyRow, "key 61"));
  ASSERT_TRUE(session.WaitForQuiet(Timeout{200}));
  // Two short rows changed; the whole picture took thousands of bytes.
  EXPECT_LT(session.BytesReceived() - drawn, 100u) << "first picture " << drawn << " bytes";
  EXPECT_GT(drawn, 1000u);
  if (kExactWriteCounts) {
    EXPECT_EQ(session.ProgramWrites().calls - idle.calls, 1u);
  }

  // A whole picture drawn again after a resize is one write too; the other one is the signal
  // handler's byte into the pipe that reports the resize.
  const WriteCounts before_resize = session.ProgramWrites();
  const size_t before_repaint = session.BytesReceived();
  session.Resize({90, 50});
  ASSERT_TRUE(session.WaitForText(kCountRow, "resizes 1 size 90x50"));
  ASSERT_TRUE(session.WaitForQuiet(Timeout{200}));
  const WriteCounts after_resize = session.ProgramWrites();
  EXPECT_EQ(after_resize.calls - before_resize.calls, 2u);
  EXPECT_EQ(after_resize.bytes - before_resize.bytes, session.BytesReceived() - before_repaint + 1);
  EXPECT_GT(session.BytesReceived() - before_repaint, 1000u);
}

TEST(NcursesTerminal, CursorShownOnlyWhenAsked) {
  TerminalSession session(Probe());
  ASSERT_TRUE(Started(session));
  EXPECT_FALSE(session.CursorVisible());
  session.SendKeys("\x16");
  ASSERT_TRUE(session.WaitUntil([&] { return session.CursorVisible(); }, "a visible cursor"));
  EXPECT_EQ(session.CursorRow(), 12);
  EXPECT_EQ(session.CursorColumn(), 40);
  session.SendKeys("\x16");
  EXPECT_TRUE(session.WaitUntil([&] { return !session.CursorVisible(); }, "a hidden cursor"));
}

TEST(NcursesTerminal, ResizeRepaintsWhatFitsAndLeavesNoGarbage) {
  TerminalSession session(Probe());
  ASSERT_TRUE(Started(session));
  // The count row comes before the rest of the frame: the frame is whole once its last row has
  // come, and nothing follows.
  const std::string last_row = std::string(79, ' ') + "Z";
  const auto frame_done = [&]() -> testing::AssertionResult {
    if (testing::AssertionResult whole = session.WaitForRow(50, last_row); !whole) return whole;
    return session.WaitForQuiet(Timeout{100});
  };
  session.Resize({100, 60});
  ASSERT_TRUE(session.WaitForText(kCountRow, "resizes 1 size 100x60"));
  ASSERT_TRUE(frame_done());
  EXPECT_TRUE(ShowsPicture(session));
  EXPECT_EQ(session.TextAt(1, 81, 20), std::string(20, ' '));  // only the top-left 80 x 50

  const size_t before = session.BytesReceived();
  session.Resize({10, 5});
  ASSERT_TRUE(
      session.WaitUntil([&] { return session.BytesReceived() > before; }, "a repaint at 10 x 5"));
  ASSERT_TRUE(session.WaitForQuiet(Timeout{100}));
  EXPECT_EQ(session.TextAt(1, 1, 10), PictureRow(1).substr(0, 10));
  session.SendKeys("ab");  // typed while small, as in a line input
  session.Resize({80, 50});
  ASSERT_TRUE(session.WaitForRow(kCountRow, "keys 2 resizes 3 size 80x50"));
  ASSERT_TRUE(frame_done());
  EXPECT_TRUE(ShowsPicture(session));
  for (int row = 14; row < 50; ++row) {
    EXPECT_EQ(session.TrimmedRow(row), "") << "row " << row << "\n" << session.Dump();
  }
  EXPECT_EQ(session.TrimmedRow(50), last_row);
}

TEST(NcursesTerminal, SizeNoticeAndSizeRequest) {
  TerminalSession session(Probe({60, 20}));
  ASSERT_TRUE(Started(session));
  session.SendKeys("\x12");
  ASSERT_TRUE(session.WaitUntil([&] { return !session.Screen().SizeRequests().empty(); },
                                "a size request"));
  EXPECT_EQ(session.Screen().SizeRequests().front(), (ScreenSize{80, 50}));

  // The notice: the size needed, the size found and the way out, within the window.
  const auto notice_holds = [&](std::string found) {
    return [&session, found] {
      std::string all;
      for (int row = 1; row <= session.Screen().Size().rows; ++row) {
        all += session.TrimmedRow(row) + " ";
      }
      return all.find("80 x 50") != std::string::npos && all.find(found) != std::string::npos &&
             all.find("Esc") != std::string::npos;
    };
  };
  session.SendKeys("\x0e");
  ASSERT_TRUE(session.WaitUntil(notice_holds("60 x 20"), "the notice for 60 x 20"));
  session.Resize({30, 12});
  ASSERT_TRUE(session.WaitUntil(notice_holds("30 x 12"), "the notice for 30 x 12"));
  session.Resize({12, 30});  // words longer than the width are cut, nothing is lost
  ASSERT_TRUE(session.WaitUntil(notice_holds("12 x 30"), "the notice for 12 x 30"));
  session.Resize({80, 50});
  session.SendKeys("\x0e");
  ASSERT_TRUE(session.WaitForText(kCountRow, "size 80x50"));
  EXPECT_TRUE(ShowsPicture(session));
  EXPECT_EQ(session.TextAt(1, 33, 48), std::string(48, ' ')) << session.Dump();
}

TEST(NcursesTerminal, Beeps) {
  TerminalSession session(Probe());
  ASSERT_TRUE(Started(session));
  session.SendKeys("\x02");
  EXPECT_TRUE(session.WaitUntil([&] { return session.Screen().Bells() == 1; }, "a bell"));
}

TEST(NcursesTerminal, RestoresTheTerminalOnEveryWayOut) {
  struct Case {
    const char* name;
    std::function<void(TerminalSession&)> end;
    ExitStatus status;
  };
  const auto signal = [](int number) { return [=](TerminalSession& s) { s.SendSignal(number); }; };
  const Case cases[] = {
      {"normal end", [](TerminalSession& s) { s.SendKeys("\x11"); }, ExitStatus::Code(0)},
      {"a crash", [](TerminalSession& s) { s.SendKeys("\x05"); }, ExitStatus::Signal(SIGSEGV)},
      {"abort", [](TerminalSession& s) { s.SendKeys("\x01"); }, ExitStatus::Signal(SIGABRT)},
      {"SIGTERM", signal(SIGTERM), ExitStatus::Signal(SIGTERM)},
      {"SIGHUP", signal(SIGHUP), ExitStatus::Signal(SIGHUP)},
      {"SIGINT", signal(SIGINT), ExitStatus::Signal(SIGINT)},
      {"SIGQUIT", signal(SIGQUIT), ExitStatus::Signal(SIGQUIT)},
      {"SIGSEGV", signal(SIGSEGV), ExitStatus::Signal(SIGSEGV)},
      {"SIGBUS", signal(SIGBUS), ExitStatus::Signal(SIGBUS)},
      {"SIGFPE", signal(SIGFPE), ExitStatus::Signal(SIGFPE)},
      {"SIGILL", signal(SIGILL), ExitStatus::Signal(SIGILL)},
  };
  for (const Case& c : cases) {
    TerminalSession session(Probe());
    ASSERT_TRUE(Started(session)) << c.name;  // the cursor hidden, raw mode, colours on
    c.end(session);
    EXPECT_EQ(session.WaitForExit(), c.status) << c.name;
    EXPECT_TRUE(session.TerminalRestored()) << c.name;
  }
}

// A stop request gives the terminal back, then takes it over again and draws everything anew.
// (The harness's program leads a session of its own, where the kernel drops the stop itself.)
TEST(NcursesTerminal, StopRequestGivesTheTerminalBackAndTakesItAgain) {
  TerminalSession session(Probe());
  ASSERT_TRUE(Started(session));
  ASSERT_TRUE(session.WaitForQuiet(Timeout{200}));
  const size_t before = session.BytesReceived();
  session.SendSignal(SIGTSTP);
  ASSERT_TRUE(session.WaitUntil([&] { return session.BytesReceived() > before + 1000; },
                                "the picture drawn again"));
  ASSERT_TRUE(session.WaitForQuiet(Timeout{200}));
  EXPECT_TRUE(ShowsPicture(session));
  EXPECT_TRUE(session.AlternateScreen());
  EXPECT_FALSE(session.CursorVisible());
  // Keys come one by one again, unechoed: the program's modes are back.
  session.SendKeys("ab");
  EXPECT_TRUE(session.WaitForText(kCountRow, "keys 2 resizes 1"));
  EXPECT_EQ(session.TrimmedRow(kKeyRow), "key 62");
  session.SendKeys("\x11");
  EXPECT_EQ(session.WaitForExit(), ExitStatus::Code(0));
  EXPECT_TRUE(session.TerminalRestored());
}

TEST(NcursesTerminal, UnknownTerminalTypeEndsCleanly) {
  TerminalSession session(Probe({80, 50}, "no-such-terminal"));
  EXPECT_EQ(session.WaitForExit(), ExitStatus::Code(70));
  EXPECT_TRUE(session.TerminalRestored());
  EXPECT_NE(session.RowUtf8(1).find("no-such-terminal"), std::string::npos) << session.Dump();
}

}  // namespace
