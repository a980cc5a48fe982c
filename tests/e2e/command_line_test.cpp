// The command line of the real program: --help, --version and refusals with no terminal at all,
// and a song named on the command line opened straight into the editor.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../unit/songfile_test_files.h"
#include "page_texts.h"
#include "plain_run.h"
#include "terminal_session.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

const std::string kUsageHint = "Try 'lurutin --help' for more information.\n";

struct CommandLineTest : testing::Test {
  CommandLineTest() {
    std::string pattern = (fs::temp_directory_path() / "lurutin-cli-XXXXXX").string();
    directory = mkdtemp(pattern.data());
  }
  ~CommandLineTest() override { fs::remove_all(directory); }
  PlainRun Run(const std::vector<std::string>& arguments) {
    return RunPlain(arguments, {directory, {}});
  }
  fs::path directory;
};

TEST_F(CommandLineTest, HelpAndVersionNeedNoTerminalNorSound) {
  const PlainRun help = Run({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.err, "");
  EXPECT_EQ(help.out.rfind("Usage: lurutin [--window | --terminal] [SONG]\n", 0), 0u) << help.out;
  for (const char* part : {"--wav OUT.wav", "--midi OUT.mid", "--play", "--reverse",
                           "SDL_AUDIODRIVER", "Backspace", "current directory"}) {
    EXPECT_NE(help.out.find(part), std::string::npos) << part;
  }
  EXPECT_EQ(Run({"-h"}).out, help.out);
  // Help wins over everything else that is well formed.
  EXPECT_EQ(Run({"--wav", "x.wav", "--help"}).out, help.out);

  const PlainRun version = Run({"--version"});
  EXPECT_EQ(version.status, 0);
  // As GNU programs tell theirs: the name and version, the copyright, the licence, no warranty.
  EXPECT_EQ(version.out,
            "lurutin 1.0.0\n"
            "Copyright (C) 2026 Lurutin developers\n"
            "License MIT (Expat): <https://spdx.org/licenses/MIT.html>.\n"
            "This is free software: you are free to change and redistribute it.\n"
            "There is NO WARRANTY, to the extent permitted by law.\n");
  EXPECT_EQ(version.err, "");
  EXPECT_FALSE(fs::exists(DiskAudioFile(directory)));
}

// Text that cannot be written is a failure, as for any tool: not status 0 with nothing shown.
TEST_F(CommandLineTest, HelpAndVersionIntoAFullDeviceFail) {
  for (const char* option : {"--help", "--version"}) {
    SCOPED_TRACE(option);
    const PlainRun run = RunPlain({option}, {directory, {}}, "/dev/full");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "lurutin: write error: No space left on device\n");
  }
}

TEST_F(CommandLineTest, WrongCommandLinesGetOneLineAndTheHint) {
  struct Case {
    std::vector<std::string> arguments;
    std::string line;
  };
  const Case cases[] = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"-x", "laulu.mus"}, "unknown option '-x'"},
      {{"a.mus", "b.mus"}, "one song at a time, but 2 were given"},
      {{"--wav"}, "option '--wav' needs a file name"},
      {{"--wav", "out.wav"}, "--wav, --midi and --play need a song file"},
      {{"--play"}, "--wav, --midi and --play need a song file"},
      {{"--wav", "a.wav", "--midi", "a.mid", "s.mus"}, "choose one of --wav, --midi and --play"},
      {{"--reverse", "s.mus"}, "--reverse goes with --wav, --midi or --play"},
      {{"--play=now", "s.mus"}, "option '--play' takes no value"},
      // What cannot be meant: two screens at once, a screen for a pass that shows none, and
      // an output file named as an option.
      {{"--window", "--terminal"}, "choose one of --window and --terminal"},
      {{"--terminal", "s.mus", "--window"}, "choose one of --window and --terminal"},
      {{"--window", "--wav", "o.wav", "s.mus"},
       "--window goes with neither --wav, --midi nor --play"},
      {{"--midi", "o.mid", "s.mus", "--window"},
       "--window goes with neither --wav, --midi nor --play"},
      {{"--play", "--window", "s.mus"}, "--window goes with neither --wav, --midi nor --play"},
      {{"--terminal", "--play", "s.mus"}, "--terminal goes with neither --wav, --midi nor --play"},
      {{"--wav", "o.wav", "s.mus", "--terminal"},
       "--terminal goes with neither --wav, --midi nor --play"},
      {{"--terminal", "--midi=o.mid", "s.mus"},
       "--terminal goes with neither --wav, --midi nor --play"},
      // Only one of two output files would be written.
      {{"--wav", "o.wav", "--wav", "p.wav", "s.mus"}, "option '--wav' given twice"},
      {{"--midi=o.mid", "s.mus", "--midi", "o.mid"}, "option '--midi' given twice"},
      {{"--wav", "--reverse", "s.mus"}, "option '--wav' needs a file name, not '--reverse'"},
      {{"--midi=--play", "s.mus"}, "option '--midi' needs a file name, not '--play'"},
      {{"--wav", "--window=x", "s.mus"}, "option '--wav' needs a file name, not '--window=x'"},
      {{"--wav", "-h", "s.mus"}, "option '--wav' needs a file name, not '-h'"},
      {{"--wav", "--", "s.mus"}, "option '--wav' needs a file name, not '--'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const PlainRun run = Run(c.arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "lurutin: " + c.line + "\n" + kUsageHint);
  }
  EXPECT_FALSE(fs::exists(DiskAudioFile(directory)));
  EXPECT_TRUE(fs::is_empty(directory)) << "no file written, none named --reverse";
}

TEST_F(CommandLineTest, SongsThatCannotBeOpenedEndBeforeTheTerminal) {
  WriteBytes(directory / "tyhja.mus", "");
  WriteBytes(directory / "lyhyt.bas", "PLAY \"T125 \"\r\n\r\n");
  fs::create_directory(directory / "kansio.txt");
  struct Case {
    std::string name;
    std::string reason;
  };
  const Case cases[] = {
      {"puuttuu.mus", "File not found (error 53)"},
      {"ei/ole/laulu.txt", "Path not found (error 76)"},
      {"tyhja.mus", "Input past end of file (error 62)"},
      {"lyhyt.bas", "Illegal function call (error 5)"},
      {"kansio.txt", "Path/File access error (error 75)"},
      {"laulu.wav", "not a song file (the name must end in .mus, .txt or .bas)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PlainRun run = Run({c.name});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "lurutin: " + c.name + ": " + c.reason + "\n");
  }
  // On a terminal: the line and nothing else, the terminal as it was.
  SessionOptions options;
  options.arguments = {"puuttuu.mus"};
  TerminalSession session(options);
  EXPECT_EQ(session.WaitForExit(), ExitStatus::Code(1));
  EXPECT_EQ(session.TrimmedRow(1), "lurutin: puuttuu.mus: File not found (error 53)");
  EXPECT_FALSE(session.AlternateScreen());
  EXPECT_TRUE(session.TerminalRestored());
}

// Each kind, named in any case and with any path, opens in the editor as the editor's "3" would
// open it: the blanks the field rule trims come back as the padding to whole cells.
TEST(CommandLineSong, EachKindOpensInTheEditor) {
  struct Case {
    std::string name;
    std::string bytes;
    std::string song;
  };
  const Case cases[] = {
      {"laulu.mus", "T140 C4   <    \r\n", "T140 C4   <    "},
      {"Pitka Nimi Ilman Rajoja.TXT", "T125 E8.  D\r\n", "T125 E8.  D    "},
      {"kansio/laulu.Bas", "PLAY \"T180 F#4  \"\r\nPLAY \"P8   \"\r\n", "T180 F#4  P8   "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDirectory scratch;
    const fs::path path = fs::path(scratch.Path()) / c.name;
    fs::create_directories(path.parent_path());
    WriteBytes(path, c.bytes);
    SessionOptions options;
    options.arguments = {path.string()};
    TerminalSession session(options);
    ASSERT_TRUE(session.WaitForText(10, "597 nuottia"));
    EXPECT_EQ(session.TrimmedRow(1), c.song.substr(0, c.song.find_last_not_of(' ') + 1));
    // The editor goes on from the song, with the settings it starts with: a quarter note.
    session.SendKeys("a");
    ASSERT_TRUE(session.WaitForRow(1, c.song + "A4"));
    session.SendKeys("4");
    EXPECT_EQ(session.WaitForExit(), ExitStatus::Code(0));
    EXPECT_TRUE(session.TerminalRestored());
  }
}

// The editor opened from the command line draws in green as from the menu, its help page too;
// nothing on the screen is left in the terminal's grey.
TEST(CommandLineSong, TheEditorAndItsHelpPageAreGreen) {
  ScratchDirectory scratch;
  const std::string song = scratch.Path() + "/laulu.mus";
  WriteBytes(song, "T140 C4   D8   \r\n");
  SessionOptions options;
  options.arguments = {song};
  TerminalSession session(options);
  auto not_green = [&session] {
    for (int row = 1; row <= 50; ++row) {
      for (int column = 1; column <= 80; ++column) {
        if (session.TextAt(row, column, 1) != " " && session.ForegroundAt(row, column) != 2) {
          return "row " + std::to_string(row) + " column " + std::to_string(column) + " in " +
                 std::to_string(session.ForegroundAt(row, column));
        }
      }
    }
    return std::string();
  };
  ASSERT_TRUE(session.WaitForText(10, "597 nuottia"));
  ASSERT_TRUE(session.WaitForRow(1, "T140 C4   D8"));
  EXPECT_EQ(not_green(), "") << "the editor";
  session.SendKeys("1");
  ASSERT_TRUE(session.WaitForScreen(kHelpRows));
  EXPECT_EQ(not_green(), "") << "the help page";
  session.SendKeys("x");
  ASSERT_TRUE(session.WaitForText(10, "597 nuottia"));
  session.SendKeys("4");
  EXPECT_EQ(session.WaitForExit(), ExitStatus::Code(0));
}

}  // namespace
