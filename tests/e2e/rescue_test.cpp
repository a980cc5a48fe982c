// The song is never lost: every ending the user did not choose keeps an unsaved song in a rescue
// file, says so on standard error after the screen is back, and repeats the ending's own words
// there. The user's own end keys, and a song that matches its file, leave nothing behind.

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "../unit/songfile_test_files.h"
#include "other_user_copy.h"
#include "sanitized.h"
#include "terminal_session.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// Two octave steps and a note: "T125 >    <    C4   " on the screen.
const std::string kSongRow = "T125 >    <    C4";
const std::string kSongFile = "T125 >    <    C4   \r\n";
const std::string kKeptLine = "lurutin: the song had not been saved; it is kept in ";

void StartEditor(TerminalSession& session) {
  ASSERT_TRUE(session.WaitForText(2, "*** LURUTIN ***"));
  session.SendKeys("1");
  ASSERT_TRUE(session.WaitForText(10, "599 nuottia"));
}

void MakeSong(TerminalSession& session) {
  StartEditor(session);
  session.SendKeys("+-c");
  ASSERT_TRUE(session.WaitForRow(1, kSongRow));
}

testing::AssertionResult WaitForAnywhere(TerminalSession& session, const std::string& text) {
  return session.WaitUntil([&] { return session.Dump().find(text) != std::string::npos; },
                           "the screen never showed \"" + text + "\"");
}

// The rows of the main screen once the program has left it: what went to standard error.
std::vector<std::string> MainScreenLines(const TerminalSession& session) {
  std::vector<std::string> lines;
  for (int row = 1; row <= session.Screen().Size().rows; ++row) {
    const std::string line = session.TrimmedRow(row);
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

std::vector<std::string> FileNames(const fs::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory)) {
    names.push_back(entry.path().filename());
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(Rescue, EveryEndingSignalRestoresTheTerminalAndKeepsTheSong) {
  const int signals[] = {SIGHUP,  SIGTERM, SIGINT,    SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM,
                         SIGPIPE, SIGXCPU, SIGVTALRM, SIGPROF, SIGSEGV, SIGABRT};
  for (const int signal_number : signals) {
    SCOPED_TRACE(strsignal(signal_number));
    TerminalSession session;
    MakeSong(session);
    session.SendSignal(signal_number);
    EXPECT_EQ(session.WaitForExit(), ExitStatus::Signal(signal_number));
    EXPECT_TRUE(session.TerminalRestored());
    EXPECT_EQ(ReadBytes(session.WorkingDirectory() / "pelastus.mus"), kSongFile);
    EXPECT_EQ(MainScreenLines(session), (std::vector<std::string>{kKeptLine + "pelastus.mus"}));
  }
}

// A terminal that stops reading (a frozen emulator, a stalled connection) leaves the program
// asleep in a write of its screen. An ending signal then still keeps the song at once, without
// waiting for the terminal; once the terminal reads again it is put back and names the file.
TEST(Rescue, ASignalWhileTheTerminalTakesNoOutputStillKeepsTheSong) {
  for (const int signal_number : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal_number));
    TerminalSession session;
    MakeSong(session);
    // The help page and back, drawn again and again into the unread terminal until it is full.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool blocked = false;
    while (!blocked && std::chrono::steady_clock::now() < deadline) {
      session.SendKeys("1x");
      blocked = session.BlockedInWrite();
      if (!blocked) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(blocked) << session.ProgramWrites().bytes << " bytes written";
    session.SendSignal(signal_number);
    EXPECT_EQ(session.WaitForExitUnread(std::chrono::milliseconds(5000)),
              ExitStatus::Signal(signal_number));
    EXPECT_EQ(ReadBytes(session.WorkingDirectory() / "pelastus.mus"), kSongFile);
    EXPECT_TRUE(session.TerminalRestored());
    EXPECT_EQ(MainScreenLines(session), (std::vector<std::string>{kKeptLine + "pelastus.mus"}));
  }
}

TEST(Rescue, SignalsThatEndedTheProgramWithoutRestoringNowRestoreItAtTheMenu) {
  // Nothing to keep at the menu: the terminal comes back, and no file and no line appear.
  for (const int signal_number : {SIGUSR1, SIGALRM, SIGPIPE, SIGPROF, SIGRTMIN}) {
    SCOPED_TRACE(signal_number);
    TerminalSession session;
    ASSERT_TRUE(session.WaitForText(2, "*** LURUTIN ***"));
    session.SendSignal(signal_number);
    EXPECT_EQ(session.WaitForExit(), ExitStatus::Signal(signal_number));
    EXPECT_TRUE(session.TerminalRestored());
    EXPECT_TRUE(FileNames(session.WorkingDirectory()).empty());
    EXPECT_TRUE(MainScreenLines(session).empty()) << session.Dump();
  }
}

TEST(Rescue, ErrorTrapEndKeepsTheSongAndRepeatsItsLine) {
  TerminalSession session;
  MakeSong(session);
  // A name of nine letters breaks the file-name rules: error 64 at the open.
  session.SendKeys("2");
  ASSERT_TRUE(session.WaitForRow(1, "Anna tiedoston nimi:"));
  session.SendKeys("yhdeksan9\r");
  ASSERT_TRUE(session.WaitForRow(4, "3) .txt"));
  session.SendKeys("1");
  ASSERT_TRUE(WaitForAnywhere(session, "VIRHE numero 64! Ohjelma lopetetaan"));
  session.SendKeys("x");
  EXPECT_EQ(session.WaitForExit(), ExitStatus::Code(0));
  EXPECT_TRUE(session.TerminalRestored());
  const std::vector<std::string> lines = MainScreenLines(session);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "VIRHE numero 64! Ohjelma lopetetaan");
  EXPECT_EQ(lines[1], kKeptLine + "pelastus.mus");
  const std::string kept = ReadBytes(session.WorkingDirectory() / "pelastus.mus");
  ASSERT_EQ(kept, kSongFile);

  // And the open dialogue takes the file back as the same song.
  TerminalSession reopen;
  WriteBytes(reopen.WorkingDirectory() / "pelastus.mus", kept);
  StartEditor(reopen);
  reopen.SendKeys("3");
  ASSERT_TRUE(reopen.WaitForRow(12, "Anna tiedoston nimi:"));
  reopen.SendKeys("pelastus\r");
  ASSERT_TRUE(reopen.WaitForRow(4, "3) .txt"));
  reopen.SendKeys("1");
  ASSERT_TRUE(reopen.WaitForRow(6, "Tiedosto pelastus.mus avattu"));
  reopen.SendKeys("x");
  ASSERT_TRUE(reopen.WaitForRow(1, kSongRow));
  EXPECT_TRUE(reopen.WaitForText(10, "596 nuottia"));
  // Opened and unchanged: the user's end leaves nothing more.
  reopen.SendKeys("4");
  EXPECT_EQ(reopen.WaitForExit(), ExitStatus::Code(0));
  EXPECT_EQ(FileNames(reopen.WorkingDirectory()), (std::vector<std::string>{"pelastus.mus"}));
}

TEST(Rescue, BreakInALineInputKeepsTheSongAndRepeatsItsLines) {
  TerminalSession session;
  MakeSong(session);
  session.SendKeys("l");
  ASSERT_TRUE(WaitForAnywhere(session, "Nuotin pituus (1-64):"));
  session.SendKeys("\x03");
  ASSERT_TRUE(WaitForAnywhere(session, "Hit any key to return to system"));
  session.SendKeys("x");
  EXPECT_EQ(session.WaitForExit(), ExitStatus::Code(0));
  EXPECT_TRUE(session.TerminalRestored());
  const std::vector<std::string> lines = MainScreenLines(session);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "*Break*");
  EXPECT_EQ(lines[1], "Hit any key to return to system");
  EXPECT_EQ(lines[2], kKeptLine + "pelastus.mus");
  EXPECT_EQ(ReadBytes(session.WorkingDirectory() / "pelastus.mus"), kSongFile);
}

TEST(Rescue, FatalReportKeepsTheSongAndRepeatsItsLines) {
  TerminalSession session;
  MakeSong(session);
  // A missing file brings the trap's prompt; refusing a too-small window there is an error
  // while the trap runs.
  session.SendKeys("3");
  ASSERT_TRUE(session.WaitForRow(12, "Anna tiedoston nimi:"));
  session.SendKeys("nosuch\r");
  ASSERT_TRUE(session.WaitForRow(4, "3) .txt"));
  session.SendKeys("1");
  ASSERT_TRUE(session.WaitForRow(1, "Tiedoston nimi ei kelpaa, anna uusi nimi:"));
  session.Resize({80, 24});
  ASSERT_TRUE(WaitForAnywhere(session, "80 x 24"));
  session.SendKeys("\x1b");
  ASSERT_TRUE(WaitForAnywhere(session, "Hit any key to return to system"));
  session.SendKeys("x");
  EXPECT_EQ(session.WaitForExit(), ExitStatus::Code(255));
  EXPECT_TRUE(session.TerminalRestored());
  const std::vector<std::string> lines = MainScreenLines(session);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "Illegal function call in the error trap");
  EXPECT_EQ(lines[1], "Hit any key to return to system");
  EXPECT_EQ(lines[2], kKeptLine + "pelastus.mus");
  EXPECT_EQ(ReadBytes(session.WorkingDirectory() / "pelastus.mus"), kSongFile);
}

TEST(Rescue, NeverOverwritesAFileButTakesTheNextFreeName) {
  TerminalSession session;
  MakeSong(session);
  WriteBytes(session.WorkingDirectory() / "pelastus.mus", "vanha\r\n");
  WriteBytes(session.WorkingDirectory() / "pelast01.mus", "toinen\r\n");
  session.SendSignal(SIGHUP);
  EXPECT_EQ(session.WaitForExit(), ExitStatus::Signal(SIGHUP));
  EXPECT_EQ(ReadBytes(session.WorkingDirectory() / "pelastus.mus"), "vanha\r\n");
  EXPECT_EQ(ReadBytes(session.WorkingDirectory() / "pelast01.mus"), "toinen\r\n");
  EXPECT_EQ(ReadBytes(session.WorkingDirectory() / "pelast02.mus"), kSongFile);
  EXPECT_EQ(MainScreenLines(session), (std::vector<std::string>{kKeptLine + "pelast02.mus"}));
}

TEST(Rescue, NothingIsKeptAfterTheUsersOwnEndOrForASongThatMatchesItsFile) {
  struct Case {
    const char* what;
    std::string keys;      // typed in the editor, after the song is made
    std::string song_row;  // the first row once they have taken effect
    std::string end_keys;  // empty: the program is ended by SIGTERM
    std::vector<std::string> files;
  };
  const Case cases[] = {
      {"the editor's 4", "", kSongRow, "4", {}},
      {"the editor's Esc", "", kSongRow, "\x1b", {}},
      {"saved, then a signal", "2laulu\r1", kSongRow, "", {"laulu.mus"}},
      {"saved as .bas, then a signal", "2laulu\r2", kSongRow, "", {"laulu.bas"}},
      {"back to the header cell alone", "\x7f\x7f\x7f", "T125", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TerminalSession session;
    MakeSong(session);
    if (c.keys.starts_with("2")) {
      session.SendKeys("2");
      ASSERT_TRUE(session.WaitForRow(1, "Anna tiedoston nimi:"));
      session.SendKeys(c.keys.substr(1, c.keys.size() - 2));
      ASSERT_TRUE(session.WaitForRow(4, "3) .txt"));
      session.SendKeys(c.keys.substr(c.keys.size() - 1));
      ASSERT_TRUE(session.WaitForText(6, "Kappale tallennettu"));
      session.SendKeys("x");  // no command: back to the editor
    } else {
      session.SendKeys(c.keys);
    }
    ASSERT_TRUE(session.WaitForRow(1, c.song_row));
    ASSERT_TRUE(session.WaitForText(10, "nuottia"));
    if (c.end_keys.empty()) {
      session.SendSignal(SIGTERM);
      EXPECT_EQ(session.WaitForExit(), ExitStatus::Signal(SIGTERM));
    } else {
      session.SendKeys(c.end_keys);
      EXPECT_EQ(session.WaitForExit(), ExitStatus::Code(0));
    }
    EXPECT_TRUE(session.TerminalRestored());
    EXPECT_EQ(FileNames(session.WorkingDirectory()), c.files);
    for (const std::string& line : MainScreenLines(session)) {
      EXPECT_EQ(line.find("kept"), std::string::npos) << line;
    }
  }
}

// Any change from what was opened is kept, a song of one cell too; only a song that is still
// what a new one starts as is not.
TEST(Rescue, AChangedSongOfOneCellIsKeptAndAnUntouchedNewSongIsNot) {
  struct Case {
    const char* what;
    const char* file;  // opened from the command line; null: a new song from the menu
    std::string keys;  // typed in the editor
    std::string song_row;
    std::string kept;  // pelastus.mus; empty: no file at all
  };
  const Case cases[] = {
      {"a note in an empty file", "\r\n", "c", "C4", "C4   \r\n"},
      {"a new song's tempo", nullptr, "t200\r", "T200", "T200 \r\n"},
      {"an empty file untouched", "\r\n", "", "", ""},
      {"a new song untouched", nullptr, "", "T125", ""},
      {"an opened song taken back to a new one", "T125 C4   \r\n", "\x7f", "T125", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDirectory scratch;
    SessionOptions options;
    if (c.file != nullptr) {
      const fs::path path = fs::path(scratch.Path()) / "laulu.mus";
      WriteBytes(path, c.file);
      options.arguments = {path.string()};
    }
    TerminalSession session(options);
    if (c.file == nullptr) StartEditor(session);
    ASSERT_TRUE(session.WaitForTextAnywhere("nuottia"));
    session.SendKeys(c.keys);
    ASSERT_TRUE(session.WaitForRow(1, c.song_row));
    ASSERT_TRUE(session.WaitForTextAnywhere("nuottia"));
    session.SendSignal(SIGTERM);
    EXPECT_EQ(session.WaitForExit(), ExitStatus::Signal(SIGTERM));
    EXPECT_TRUE(session.TerminalRestored());
    if (c.kept.empty()) {
      EXPECT_TRUE(FileNames(session.WorkingDirectory()).empty());
      EXPECT_TRUE(MainScreenLines(session).empty()) << session.Dump();
    } else {
      EXPECT_EQ(ReadBytes(session.WorkingDirectory() / "pelastus.mus"), c.kept);
      EXPECT_EQ(MainScreenLines(session), (std::vector<std::string>{kKeptLine + "pelastus.mus"}));
    }
  }
}

TEST(Rescue, AChangeAfterASaveIsKeptAgain) {
  TerminalSession session;
  MakeSong(session);
  session.SendKeys("2");
  ASSERT_TRUE(session.WaitForRow(1, "Anna tiedoston nimi:"));
  session.SendKeys("laulu\r");
  ASSERT_TRUE(session.WaitForRow(4, "3) .txt"));
  session.SendKeys("1");
  ASSERT_TRUE(session.WaitForText(6, "Kappale tallennettu"));
  session.SendKeys("+");  // dismisses the confirmation and steps an octave up
  ASSERT_TRUE(session.WaitForRow(1, kSongRow + "   >"));
  session.SendSignal(SIGTERM);
  EXPECT_EQ(session.WaitForExit(), ExitStatus::Signal(SIGTERM));
  EXPECT_EQ(ReadBytes(session.WorkingDirectory() / "laulu.mus"), kSongFile);
  EXPECT_EQ(ReadBytes(session.WorkingDirectory() / "pelastus.mus"),
            "T125 >    <    C4   >    \r\n");
}

TEST(Rescue, GoesHomeWhenTheCurrentDirectoryTakesNoFile) {
  // The program runs as a user who may not write where it was started.
  std::optional<OtherUserCopy> program;
  if (geteuid() == 0) {
    program.emplace(kNobody);
    if (!program->Usable()) GTEST_SKIP() << program->Reason();
  }
  const fs::path home = fs::temp_directory_path() / ("lurutin-home-" + std::to_string(getpid()));
  fs::create_directory(home);
  fs::permissions(home, fs::perms::all);
  SessionOptions options;
  options.environment = {{"HOME", home.string()}};
  if (program) {
    options.program = "/usr/bin/setpriv";
    options.arguments = {"--reuid=65534", "--regid=65534", "--clear-groups",
                         program->Path().string()};
  }
  {
    TerminalSession session(options);
    fs::permissions(session.WorkingDirectory(), fs::perms::owner_read | fs::perms::owner_exec);
    MakeSong(session);
    session.SendSignal(SIGHUP);
    EXPECT_EQ(session.WaitForExit(), ExitStatus::Signal(SIGHUP));
    EXPECT_TRUE(session.TerminalRestored());
    EXPECT_EQ(ReadBytes(home / "pelastus.mus"), kSongFile);
    // The line is longer than a row: read it whole.
    std::string said;
    for (const std::string& row : MainScreenLines(session)) said += row;
    EXPECT_EQ(said, kKeptLine + (home / "pelastus.mus").string());
    fs::permissions(session.WorkingDirectory(), fs::perms::owner_all);
    EXPECT_TRUE(FileNames(session.WorkingDirectory()).empty());
  }
  fs::remove_all(home);
}

// Started with hang-ups ignored (nohup), the program lives through one; other endings still keep
// the song.
TEST(Rescue, HangUpIgnoredFromTheStartStaysIgnored) {
  SessionOptions options;
  options.program = "/bin/sh";
  options.arguments = {"-c", "trap '' HUP && exec \"$0\"", LURUTIN_BINARY};
  TerminalSession session(options);
  MakeSong(session);
  session.SendSignal(SIGHUP);
  session.SendKeys("d");
  ASSERT_TRUE(session.WaitForRow(1, kSongRow + "   D4"));
  session.SendSignal(SIGTERM);
  EXPECT_EQ(session.WaitForExit(), ExitStatus::Signal(SIGTERM));
  EXPECT_TRUE(session.TerminalRestored());
  EXPECT_EQ(ReadBytes(session.WorkingDirectory() / "pelastus.mus"),
            "T125 >    <    C4   D4   \r\n");
}

// However few descriptors the program may have, it either refuses to start with one line and
// status 1, or runs and keeps the song: a save that finds no descriptor fails (error 67), and
// the rescue still gets its file. The limits run from too few to start to enough to run.
TEST(Rescue, FewDescriptorsRefuseTheStartOrStillKeepTheSong) {
  if (kSanitizedProgram) GTEST_SKIP() << "the sanitizers need descriptors of their own";
  const std::string refusal = "lurutin: too few file descriptors to start";
  bool refused_once = false;
  bool ran_once = false;
  for (int limit = 8; limit <= 20 && !ran_once; ++limit) {
    SCOPED_TRACE("ulimit -n " + std::to_string(limit));
    SessionOptions options;
    options.program = "/bin/sh";
    options.arguments = {"-c", "ulimit -n " + std::to_string(limit) + " && exec \"$0\"",
                         LURUTIN_BINARY};
    TerminalSession session(options);
    ASSERT_TRUE(session.WaitUntil(
        [&] {
          return session.Dump().find(refusal) != std::string::npos ||
                 session.Dump().find("*** LURUTIN ***") != std::string::npos;
        },
        "a refusal or the menu"));
    if (session.Dump().find(refusal) != std::string::npos) {
      refused_once = true;
      EXPECT_EQ(session.WaitForExit(), ExitStatus::Code(1));
      EXPECT_TRUE(session.TerminalRestored());
      EXPECT_TRUE(MainScreenLines(session).at(0).starts_with(refusal + " (ulimit -n " +
                                                             std::to_string(limit) + "): "));
      continue;
    }
    ran_once = true;
    MakeSong(session);
    session.SendKeys("2");
    ASSERT_TRUE(session.WaitForRow(1, "Anna tiedoston nimi:"));
    session.SendKeys("uusi\r");
    ASSERT_TRUE(session.WaitForRow(4, "3) .txt"));
    session.SendKeys("1");
    ASSERT_TRUE(WaitForAnywhere(session, "VIRHE numero 67! Ohjelma lopetetaan"));
    session.SendKeys("x");
    EXPECT_EQ(session.WaitForExit(), ExitStatus::Code(0));
    EXPECT_TRUE(session.TerminalRestored());
    EXPECT_EQ(ReadBytes(session.WorkingDirectory() / "pelastus.mus"), kSongFile);
    const std::vector<std::string> lines = MainScreenLines(session);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[1], kKeptLine + "pelastus.mus");
  }
  EXPECT_TRUE(refused_once) << "no limit was too few to start";
  EXPECT_TRUE(ran_once) << "no limit let the program run";
}

}  // namespace
