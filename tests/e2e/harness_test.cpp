// The harness itself, against the shell: what the other end-to-end tests rely on it for.

#include <signal.h>

#include <fstream>

#include "terminal_session.h"

namespace {

// Runs small /bin/sh scripts in a TerminalSession and checks what the harness reports about them:
// screen, keys, size, signals and exit. Each test has a session of its own, so nothing carries
// over between them. The script runs alongside the test, so a test waits for its exit or for some
// text before it reads the screen. Scripts that take keys or signals print "ready" only after
// their stty or trap, and nothing is sent before that. Rows and columns count from 1.
SessionOptions Shell(std::string script, ScreenSize size = {80, 50}) {
  SessionOptions options;
  options.program = "/bin/sh";
  options.arguments = {"-c", std::move(script)};
  options.size = size;
  return options;
}

TEST(TerminalSession, ReadsCharactersAndColoursOfTheScreen) {
  TerminalSession session(
      Shell("printf 'hello \\342\\224\\200 w\\303\\244 \\342\\202\\254\\n';"
            "printf '\\033[31mr\\033[91mR\\033[1;34mB\\033[0m\\033[38;5;196mx\\033[38;2;0;0;238my"
            "\\033[5;32mg\\033[0m\\033[44m \\033[0m'; exit 3"));
  EXPECT_EQ(session.WaitForExit(), ExitStatus::Code(3));
  // TrimmedRow gives code page 437 bytes, one per column: U+2500 is c4 and a-umlaut 84. RowUtf8
  // keeps the characters themselves, so the euro survives there.
  EXPECT_EQ(session.TrimmedRow(1), "hello \xc4 w\x84 ?");  // the euro sign is not in cp437
  EXPECT_EQ(session.RowUtf8(1), "hello \u2500 w\u00e4 \u20ac");
  EXPECT_EQ(session.RowText(1).size(), 80u);
  EXPECT_EQ(session.ForegroundAt(1, 1), 7);
  // Colours are numbered with blue as 1 and red as 4, the other way round from the escape codes:
  // 31 gives 4 and 34 gives 1.
  EXPECT_EQ(session.ForegroundAt(2, 1), 4);       // red
  EXPECT_EQ(session.ForegroundAt(2, 2), 12);      // light red
  // Bold adds 8 to the colour, 1 + 8 = 9.
  EXPECT_EQ(session.ForegroundAt(2, 3), 9);       // bold blue shows as light blue
  EXPECT_EQ(session.ForegroundAt(2, 4), 4);       // 256-colour red: the nearest of the 16
  EXPECT_EQ(session.ForegroundAt(2, 5), 1);       // RGB blue: the nearest of the 16
  // Blinking adds 16 to the colour number.
  EXPECT_EQ(session.ForegroundAt(2, 6), 2 + 16);  // blinking green
  EXPECT_EQ(session.BackgroundAt(2, 7), 1);       // blue
  EXPECT_GT(session.BytesReceived(), 40u);
}

TEST(TerminalSession, RunsInAFreshDirectoryWithAKnownEnvironment) {
  // The dot after $COLUMNS shows that the variable is empty: trimming would hide a missing last
  // word.
  SessionOptions options = Shell(
      "echo \"$TERM $LANG $LC_ALL $SDL_AUDIODRIVER $EXTRA $COLUMNS.\"; pwd; echo kept > saved.txt");
  options.audio_driver = "disk";
  options.environment = {{"EXTRA", "extra"}, {"LANG", "fi_FI.UTF-8"}};
  // Declared outside the block, since the path is still needed once the session's end has removed
  // the directory.
  std::filesystem::path directory;
  {
    TerminalSession session(options);
    directory = session.WorkingDirectory();
    EXPECT_EQ(session.WaitForExit(), ExitStatus::Code(0));
    EXPECT_EQ(session.TrimmedRow(1), "xterm-256color fi_FI.UTF-8 C.UTF-8 disk extra .");
    EXPECT_EQ(session.TrimmedRow(2), directory.string());
    std::ifstream saved(directory / "saved.txt");
    std::string line;
    EXPECT_TRUE(std::getline(saved, line));
    EXPECT_EQ(line, "kept");
  }
  EXPECT_FALSE(std::filesystem::exists(directory));
}

TEST(TerminalSession, KeysArriveAsXtermSendsThem) {
  // Raw mode passes each byte on at once and leaves the carriage return as 0d. The presses below
  // add up to 6 + 3 + 1 + 2 + 2 + 3 = 17 bytes, where head stops and od prints them; -w32 keeps
  // them on one row.
  TerminalSession session(Shell("stty raw -echo; echo ready; head -c 17 | od -An -tx1 -w32"));
  ASSERT_TRUE(session.WaitForText(1, "ready"));
  session.Press("Ctrl+Left");   // 1b 5b 31 3b 35 44
  session.Press("F1");          // 1b 4f 50
  session.Press("Backspace");   // 7f
  session.Press("Alt+Q");       // 1b 71
  // Type takes a code page 437 character and sends it as UTF-8; SendKeys sends its bytes as they
  // are.
  session.Type("\x84");         // c3 a4
  session.SendKeys("\r\x1b[");  // 0d 1b 5b
  EXPECT_TRUE(session.WaitForText(2, "1b 5b 31 3b 35 44 1b 4f 50 7f 1b 71 c3 a4 0d 1b 5b"));
}

TEST(TerminalSession, ResizeReachesTheProgram) {
  // The shell runs a trap only between commands, so the loop sleeps in short steps to answer the
  // resize soon.
  TerminalSession session(
      Shell("trap 'stty size' WINCH; echo ready; while :; do sleep 0.02; done"));
  ASSERT_TRUE(session.WaitForText(1, "ready"));
  session.Resize({100, 30});
  EXPECT_EQ(session.Screen().Size(), (ScreenSize{100, 30}));
  // stty prints rows before columns, the reverse of ScreenSize.
  EXPECT_TRUE(session.WaitForText(2, "30 100"));
  session.SendSignal(SIGTERM);
  EXPECT_EQ(session.WaitForExit(), ExitStatus::Signal(SIGTERM));
}

TEST(TerminalSession, SizeRequestsAreNotedAndGrantedWhenAsked) {
  for (bool grant : {false, true}) {
    // The request also names rows first, 50 then 80. The read holds the script until Enter, so
    // stty looks at the size only after the request has been handled.
    SessionOptions options = Shell("printf '\\033[8;50;80t'; read answer; stty size", {40, 20});
    options.grant_size_requests = grant;
    TerminalSession session(options);
    ASSERT_TRUE(session.WaitUntil([&] { return !session.Screen().SizeRequests().empty(); },
                                  "a size request"));
    EXPECT_EQ(session.Screen().SizeRequests().front(), (ScreenSize{80, 50}));
    session.SendKeys("\r");
    EXPECT_TRUE(session.WaitForText(2, grant ? "50 80" : "20 40")) << "grant " << grant;
  }
}

TEST(TerminalSession, ComparesWithAGoldenScreen) {
  TerminalSession session(Shell("printf 'hello w\\303\\244\\n\\n  \\342\\230\\272  \\n'"));
  ASSERT_EQ(session.WaitForExit(), ExitStatus::Code(0));
  const std::filesystem::path file = session.WorkingDirectory() / "golden.txt";
  // Mixed line ends on purpose: ReadScreenFile must drop the carriage return too. The temporary
  // stream closes at the end of this statement, so the file is complete before it is read.
  std::ofstream(file) << "hello w\u00e4\r\n\n  \u263a\n";
  const ScreenRows rows = ReadScreenFile(file);
  EXPECT_EQ(rows, (ScreenRows{"hello w\x84", "", "  \x01"}));
  EXPECT_TRUE(session.WaitForScreen(rows));

  const testing::AssertionResult wrong = CompareScreen(session.Screen(), {"hello", "", "  \x01"});
  EXPECT_FALSE(wrong);
  EXPECT_NE(std::string(wrong.message())
                .find("row 1\n  expected \"hello\"\n     found \"hello w\u00e4\""),
            std::string::npos)
      << wrong.message();
  EXPECT_FALSE(CompareScreen(session.Screen(), rows, 2));  // shifted by a row
}

TEST(TerminalSession, WaitsGiveUpWithTheScreen) {
  TerminalSession session(Shell("echo something else; sleep 5"));
  const testing::AssertionResult waited = session.WaitForText(1, "never", Timeout{300});
  EXPECT_FALSE(waited);
  EXPECT_NE(std::string(waited.message()).find(" 1|something else"), std::string::npos)
      << waited.message();
  // A wait that gives up leaves the program running; the sleep keeps it alive through all the
  // waits here.
  EXPECT_TRUE(session.Running());
  EXPECT_TRUE(session.WaitForQuiet(Timeout{100}));
  EXPECT_EQ(session.WaitForExit(Timeout{100}).kind, ExitStatus::Kind::Running);
}

TEST(TerminalSession, TellsARestoredTerminalFromALeftOverOne) {
  // Changes the modes, the screen, the cursor and the colour, then undoes each of them.
  TerminalSession tidy(
      Shell("saved=$(stty -g); stty raw -echo; printf '\\033[?1049h\\033[?25l\\033[31m';"
            "stty \"$saved\"; printf '\\033[0m\\033[?25h\\033[?1049l'"));
  EXPECT_EQ(tidy.WaitForExit(), ExitStatus::Code(0));
  EXPECT_TRUE(tidy.TerminalRestored());

  TerminalSession messy(Shell("stty raw -echo; printf '\\033[?1049h\\033[?25l\\033[31m'"));
  EXPECT_EQ(messy.WaitForExit(), ExitStatus::Code(0));
  const testing::AssertionResult restored = messy.TerminalRestored();
  EXPECT_FALSE(restored);
  // One message must name everything left over, not just the first thing found.
  for (const char* complaint : {"c_lflag", "alternate screen", "cursor is hidden", "colours"}) {
    EXPECT_NE(std::string(restored.message()).find(complaint), std::string::npos)
        << restored.message();
  }
}

}  // namespace
