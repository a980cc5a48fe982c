// A song rewritten in place (it has a second name) and a signal sent while the new bytes wait to
// be flushed: the program ends by the signal once the file holds the whole new song, never a mix
// of the new song and the old one's tail, and the song is saved, so nothing is rescued. The flush
// is held back by strace for a while, so the signal comes while the file is half-done. A fault's
// signal sent by another process is a request like SIGTERM, and waits the same way.

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "../unit/songfile_test_files.h"
#include "terminal_session.h"

namespace {

namespace fs = std::filesystem;

constexpr char kStrace[] = "/usr/bin/strace";
const std::string kNewSong = "T125 >    <    C4   \r\n";

// The program strace runs: its one child.
pid_t TracedProgram(pid_t tracer) {
  const std::string list =
      "/proc/" + std::to_string(tracer) + "/task/" + std::to_string(tracer) + "/children";
  pid_t child = -1;
  std::ifstream(list) >> child;
  return child;
}

class InPlaceSave : public ::testing::TestWithParam<int> {};

TEST_P(InPlaceSave, SignalWhileTheFlushIsHeldEndsWithTheWholeNewSong) {
  if (access(kStrace, X_OK) != 0) GTEST_SKIP() << "no strace to hold the flush";
  const int signal_number = GetParam();
  SessionOptions options;
  options.program = kStrace;
  options.arguments = {"-qq",
                       "-o",
                       "/dev/null",
                       "-e",
                       "trace=fsync",
                       "-e",
                       "inject=fsync:delay_enter=2000000",
                       LURUTIN_BINARY};
  TerminalSession session(options);
  const fs::path song = session.WorkingDirectory() / "laulu.mus";
  const fs::path link = session.WorkingDirectory() / "linkki.mus";
  // Longer than the new song, so a mix would show the old tail.
  std::string old_song = "T125 ";
  for (int i = 0; i < 20; ++i) old_song += "D4   ";
  WriteBytes(song, old_song + "\r\n");
  fs::create_hard_link(song, link);

  ASSERT_TRUE(session.WaitForText(2, "*** LURUTIN ***"));
  session.SendKeys("1");
  ASSERT_TRUE(session.WaitForText(10, "599 nuottia"));
  session.SendKeys("+-c");
  ASSERT_TRUE(session.WaitForRow(1, "T125 >    <    C4"));
  session.SendKeys("2");
  ASSERT_TRUE(session.WaitForRow(1, "Anna tiedoston nimi:"));
  session.SendKeys("laulu\r");
  ASSERT_TRUE(session.WaitForRow(4, "3) .txt"));
  session.SendKeys("1");
  // The new bytes are in and the flush after them is held: the old tail is still there.
  ASSERT_TRUE(session.WaitUntil([&] { return ReadBytes(song).starts_with(kNewSong); },
                                "the new song's first bytes"));
  const pid_t program = TracedProgram(session.Pid());
  ASSERT_GT(program, 0);
  ASSERT_EQ(kill(program, signal_number), 0);

  EXPECT_EQ(session.WaitForExit(std::chrono::seconds(60)), ExitStatus::Signal(signal_number));
  EXPECT_EQ(ReadBytes(song), kNewSong);
  EXPECT_EQ(ReadBytes(link), kNewSong);
  EXPECT_EQ(fs::hard_link_count(song), 2u);
  EXPECT_FALSE(fs::exists(session.WorkingDirectory() / "pelastus.mus"))
      << "a song saved whole was rescued as unsaved";
}

INSTANTIATE_TEST_SUITE_P(Signals, InPlaceSave, ::testing::Values(SIGTERM, SIGSEGV, SIGBUS),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(sigabbrev_np(info.param));
                         });

}  // namespace
