// Every thread the program starts blocks the signals meant for the program's own thread: one that
// took a SIGTERM while the main thread holds its signals back (in the middle of rewriting a song
// in place) would end the process there.

#include <dirent.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>

#include "app/play_progress.h"
#include "audio/sdl_tone_output.h"
#include "audio/startup_tone_output.h"
#include "sound/silent_tone_output.h"
#include "sound/tone_queue.h"
#include "system/signal_block.h"
#include "test_pipe.h"
#include "window/fd_watcher.h"

namespace {

// The blocked signals of a thread of this process as the kernel reports them, or nullopt for a
// thread gone meanwhile.
std::optional<uint64_t> BlockedOf(const std::string& status_path) {
  std::ifstream status(status_path);
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("SigBlk:")) return std::stoull(line.substr(7), nullptr, 16);
  }
  return std::nullopt;
}

// What ProgramSignalsBlocked blocks, in the kernel's words.
uint64_t ProgramSignals() {
  const ProgramSignalsBlocked blocked;
  return BlockedOf("/proc/thread-self/status").value_or(0);
}

constexpr uint64_t Bit(int signal_number) {
  return uint64_t{1} << (signal_number - 1);
}

// The C library starts a thread with every signal blocked and gives it its inherited mask once
// it first runs: a thread seen so has not run yet, and its own mask is still to come.
constexpr uint64_t kNotYetRun = ~(Bit(SIGKILL) | Bit(SIGSTOP));

// The blocked signals of every thread of this process but the calling one, by thread id.
std::map<std::string, uint64_t> OtherThreadsBlocked() {
  const std::string own = std::to_string(gettid());
  std::map<std::string, uint64_t> threads;
  DIR* tasks = opendir("/proc/self/task");
  while (const dirent* entry = readdir(tasks)) {
    const std::string tid = entry->d_name;
    if (tid == "." || tid == ".." || tid == own) continue;
    // A thread gone meanwhile has no status left.
    if (const auto blocked = BlockedOf("/proc/self/task/" + tid + "/status")) {
      threads[tid] = *blocked;
    }
  }
  closedir(tasks);
  return threads;
}

// Every thread but the calling one that does not block all of `wanted`, once each has run, or
// "" when each does; "no thread" when there is none to look at.
std::string ThreadsNotBlocking(uint64_t wanted) {
  std::map<std::string, uint64_t> threads = OtherThreadsBlocked();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  const auto not_run = [&] {
    return std::ranges::any_of(threads,
                               [](const auto& thread) { return thread.second == kNotYetRun; });
  };
  while (not_run() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    threads = OtherThreadsBlocked();
  }
  if (threads.empty()) return "no thread";
  std::string faults;
  for (const auto& [tid, blocked] : threads) {
    if ((blocked & wanted) == wanted) continue;
    char text[80];
    snprintf(text, sizeof text, "thread %s blocks %016llx, not %016llx; ", tid.c_str(),
             static_cast<unsigned long long>(blocked), static_cast<unsigned long long>(wanted));
    faults += text;
  }
  return faults;
}

class ThreadSignals : public ::testing::Test {
 protected:
  void SetUp() override {
    char directory[] = "/tmp/lurutin_threads_XXXXXX";
    ASSERT_NE(mkdtemp(directory), nullptr);
    directory_ = directory;
  }
  void TearDown() override {
    unlink((directory_ + "/sound.raw").c_str());
    unlink((directory_ + "/fifo").c_str());
    rmdir(directory_.c_str());
  }
  std::string directory_;
};

TEST_F(ThreadSignals, EveryThreadStartedBlocksTheProgramsSignals) {
  const uint64_t program_signals = ProgramSignals();
  for (const int ending : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGWINCH}) {
    EXPECT_NE(program_signals & Bit(ending), 0u) << ending;
  }
  // Each starts its threads; the process they run in leaves with them.
  struct Case {
    const char* component;
    std::function<void()> start;
  };
  const std::string fifo = directory_ + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const Case cases[] = {
      {"the descriptor watcher",
       [] {
         const auto* pipe = new Pipe;
         new FdWatcher(pipe->fds[0], [] {});
       }},
      {"the silent clock", [] { new SilentToneOutput(*new ToneQueue); }},
      {"the redraw of --play's progress",
       [] { new ProgressRedraw(*new PlayProgress(false, 1, 1.0), *new std::atomic<int>(0)); }},
      // Its opening thread stays blocked: nobody reads the FIFO the disk driver opens.
      {"the sound device's opening",
       [&fifo] {
         setenv("SDL_AUDIODRIVER", "disk", 1);
         setenv("SDL_DISKAUDIOFILE", fifo.c_str(), 1);
         new StartupToneOutput(*new ToneQueue);
       }},
      {"SDL's sound thread",
       [this] {
         setenv("SDL_AUDIODRIVER", "disk", 1);
         setenv("SDL_DISKAUDIOFILE", (directory_ + "/sound.raw").c_str(), 1);
         std::string error;
         if (!SdlToneOutput::Open(*new ToneQueue, {}, error).release()) {
           fprintf(stderr, "no device: %s\n", error.c_str());
           _exit(2);
         }
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.component);
    // In a process of its own, which starts with nothing blocked and leaves with its threads.
    EXPECT_EXIT(
        {
          sigset_t none;
          sigemptyset(&none);
          pthread_sigmask(SIG_SETMASK, &none, nullptr);
          c.start();
          const std::string faults = ThreadsNotBlocking(program_signals);
          fprintf(stderr, "%s", faults.c_str());
          _exit(faults.empty() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "^$");
  }
}

}  // namespace
