// The program's ending signals reach its own thread only: every other thread of the running
// program, its own and those of the libraries it loads, blocks them. A signal handled elsewhere
// would end the process while the main thread holds its signals back to rewrite a song whole.

#include <dirent.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "terminal_session.h"
#include "window_session.h"

namespace {

namespace fs = std::filesystem;

// The blocked signals of every thread of `pid` but its first, by thread id.
std::map<std::string, uint64_t> OtherThreadsBlocked(pid_t pid) {
  const std::string tasks_path = "/proc/" + std::to_string(pid) + "/task";
  std::map<std::string, uint64_t> threads;
  DIR* tasks = opendir(tasks_path.c_str());
  if (tasks == nullptr) return threads;
  while (const dirent* entry = readdir(tasks)) {
    const std::string tid = entry->d_name;
    if (tid == "." || tid == ".." || tid == std::to_string(pid)) continue;
    std::ifstream status(tasks_path + "/" + tid + "/status");
    for (std::string line; std::getline(status, line);) {
      if (line.starts_with("SigBlk:")) threads[tid] = std::stoull(line.substr(7), nullptr, 16);
    }
  }
  closedir(tasks);
  return threads;
}

testing::AssertionResult OtherThreadsBlockTheEndingSignals(pid_t pid) {
  const std::map<std::string, uint64_t> threads = OtherThreadsBlocked(pid);
  if (threads.empty()) return testing::AssertionFailure() << "no thread but the first";
  uint64_t ending = 0;
  for (const int signal_number : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGPIPE,
                                  SIGALRM, SIGXCPU, SIGVTALRM, SIGPROF, SIGWINCH}) {
    ending |= uint64_t{1} << (signal_number - 1);
  }
  for (const auto& [tid, blocked] : threads) {
    if ((blocked & ending) != ending) {
      return testing::AssertionFailure() << "thread " << tid << " blocks " << std::hex
                                         << std::showbase << blocked << ", not " << ending;
    }
  }
  return testing::AssertionSuccess();
}

class ThreadSignals : public ::testing::Test {
 protected:
  void SetUp() override {
    char directory[] = "/tmp/lurutin_e2e_threads_XXXXXX";
    ASSERT_NE(mkdtemp(directory), nullptr);
    directory_ = directory;
    // The disk driver's opening waits for a reader of the FIFO that never comes: the opening
    // thread stays, and in the window the watcher waiting for its news.
    ASSERT_EQ(mkfifo(Fifo().c_str(), 0600), 0);
  }
  void TearDown() override { fs::remove_all(directory_); }
  std::string Fifo() const { return directory_ + "/sound"; }

  std::string directory_;
};

TEST_F(ThreadSignals, EveryThreadButTheProgramsOwnBlocksTheEndingSignals) {
  {
    SCOPED_TRACE("terminal");
    SessionOptions options;
    options.audio_driver = "disk";
    options.environment = {{"SDL_DISKAUDIOFILE", Fifo()}};
    TerminalSession session(options);
    ASSERT_TRUE(session.WaitForText(2, "*** LURUTIN ***"));
    EXPECT_TRUE(OtherThreadsBlockTheEndingSignals(session.Pid()));
    session.SendKeys("4");
    EXPECT_EQ(session.WaitForExit(), ExitStatus::Code(0));
  }
  if (!WindowSession::ToolsInstalled()) GTEST_SKIP() << WindowSession::kMissingTools;
  {
    SCOPED_TRACE("window");
    WindowOptions options;
    options.audio_driver = "disk";
    options.environment = {{"SDL_DISKAUDIOFILE", Fifo()}};
    WindowSession window(options);
    ASSERT_TRUE(window.WaitForRow(2, std::string(31, ' ') + "*** LURUTIN ***"));
    EXPECT_TRUE(OtherThreadsBlockTheEndingSignals(window.Pid()));
    window.Keys({"4"});
    EXPECT_EQ(window.WaitForExit(), ExitStatus::Code(0));
  }
}

}  // namespace
