// Where the program cannot work (no terminal, a terminal type nobody describes, one that cannot
// place the cursor) it says what it needs in one line and ends with status 1 before anything
// starts, the sound device included. And no library's messages reach standard error, also when
// that is a file.

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "../unit/songfile_test_files.h"
#include "terminal_session.h"

namespace {

namespace fs = std::filesystem;

// ALSA complains loudly on a machine without a sound card; none of it may show.
constexpr const char* kNoisyAudio = "alsa";

struct Refusal {
  const char* what;
  std::string shell;  // runs the program, its standard error into the file err
  std::string needed;
};

std::string Quoted(const std::string& text) {
  return "'" + text + "'";
}

TEST(Refusal, NoTerminalAtAllSaysWhatIsNeededAndEndsWithStatusOne) {
  ScratchDirectory directory;
  const std::string command = "cd " + Quoted(directory.Path()) +
                              " && SDL_AUDIODRIVER=" + kNoisyAudio + " TERM=xterm-256color " +
                              Quoted(LURUTIN_BINARY) + " </dev/null >out 2>err";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  const std::string said = ReadBytes(fs::path(directory.Path()) / "err");
  EXPECT_TRUE(said.starts_with("lurutin: standard input is not a terminal")) << said;
  EXPECT_EQ(said.find('\n'), said.size() - 1) << said;  // one line
  EXPECT_EQ(ReadBytes(fs::path(directory.Path()) / "out"), "");
}

TEST(Refusal, TerminalThatCannotBeUsedSaysWhatIsNeededAndEndsWithStatusOne) {
  const std::string binary = Quoted(LURUTIN_BINARY);
  const Refusal cases[] = {
      {"standard output a file", "exec " + binary + " >out 2>err", "standard output"},
      {"an unknown type", "TERM=nosuchterminal exec " + binary + " 2>err", "'nosuchterminal'"},
      {"a type that cannot place the cursor", "TERM=dumb exec " + binary + " 2>err",
       "cannot place the cursor"},
      {"no type at all", "unset TERM; exec " + binary + " 2>err", "TERM is not set"},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.what);
    SessionOptions options;
    options.program = "/bin/sh";
    options.arguments = {"-c", c.shell};
    options.audio_driver = kNoisyAudio;
    TerminalSession session(options);
    EXPECT_EQ(session.WaitForExit(), ExitStatus::Code(1));
    EXPECT_TRUE(session.TerminalRestored());
    EXPECT_EQ(session.BytesReceived(), 0u);  // the terminal was never touched
    const std::string said = ReadBytes(session.WorkingDirectory() / "err");
    EXPECT_TRUE(said.starts_with("lurutin: ")) << said;
    EXPECT_NE(said.find(c.needed), std::string::npos) << said;
    EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
  }
}

TEST(Refusal, NoLibraryWritesToStandardErrorWhenItIsAFile) {
  SessionOptions options;
  options.program = "/bin/sh";
  options.arguments = {"-c", "exec " + Quoted(LURUTIN_BINARY) + " 2>err"};
  options.audio_driver = kNoisyAudio;
  TerminalSession session(options);
  ASSERT_TRUE(session.WaitForText(2, "*** LURUTIN ***"));
  session.SendKeys("4");
  EXPECT_EQ(session.WaitForExit(), ExitStatus::Code(0));
  // Only the program's own word that it had no sound, and nothing of ALSA's.
  const std::string said = ReadBytes(session.WorkingDirectory() / "err");
  EXPECT_TRUE(said.starts_with("lurutin: ran without sound: ")) << said;
  EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
  EXPECT_EQ(said.find("ALSA lib"), std::string::npos) << said;
}

}  // namespace
