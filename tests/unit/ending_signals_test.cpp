// The program's endings: the steps run in their order before the signal ends the process; a
// signal sent while the endings are held waits for the hold to end, on whichever thread it
// arrives; a real fault does not wait; a signal ignored from the start stays ignored.
// Each case runs in a child of its own, as the handlers are the whole process's.

#include "system/ending_signals.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "test_pipe.h"

namespace {

int g_trace_fd = -1;  // where the child tells what happened, in order

void Trace(const char* text) {
  [[maybe_unused]] const ssize_t ignored =
      write(g_trace_fd, text, std::char_traits<char>::length(text));
}

// Every step says its number, so the order shows.
void InstallTracedSteps() {
  InstallEndingSignals();
  OnEnding(EndingStep::kRemoveTemporary, [] { Trace("1"); });
  OnEnding(EndingStep::kWriteRescue, [] { Trace("2"); });
  OnEnding(EndingStep::kRestoreScreen, [] { Trace("3"); });
  OnEnding(EndingStep::kNameRescue, [] { Trace("4"); });
}

struct ChildEnd {
  int signal = 0;  // what ended it, or 0
  int code = -1;   // its exit code when no signal did
  std::string trace;
};

// `body` in a child with the traced steps (and no core file); how the child ended and what it
// traced.
ChildEnd RunChild(const std::function<void()>& body) {
  Pipe trace;
  const pid_t child = fork();
  if (child == 0) {
    const rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    close(trace.fds[0]);
    g_trace_fd = trace.fds[1];
    body();
    _exit(0);
  }
  close(trace.fds[1]);
  trace.fds[1] = -1;
  ChildEnd end;
  for (std::string part; !(part = trace.ReadSome(256)).empty();) end.trace += part;
  int status = 0;
  waitpid(child, &status, 0);
  if (WIFSIGNALED(status)) end.signal = WTERMSIG(status);
  if (WIFEXITED(status)) end.code = WEXITSTATUS(status);
  return end;
}

// A real fault, not a sanitizer's report of one, so the sanitized builds test the same way out.
__attribute__((no_sanitize("undefined"))) void WriteThroughNull() {
  volatile int* volatile nowhere = nullptr;
  *nowhere = 1;
}

// Sends `signal_number` to a thread of this process that does not block it, and waits until it
// has been taken there.
void SendToAnotherThread(int signal_number) {
  std::thread other([signal_number] {
    sigset_t none;
    sigemptyset(&none);
    pthread_sigmask(SIG_SETMASK, &none, nullptr);
    pthread_kill(pthread_self(), signal_number);
  });
  other.join();
}

TEST(EndingSignals, StepsRunInOrderThenTheSignalEnds) {
  for (const int signal_number : {SIGTERM, SIGQUIT, SIGUSR1, SIGSEGV}) {
    SCOPED_TRACE(strsignal(signal_number));
    const ChildEnd end = RunChild([signal_number] {
      InstallTracedSteps();
      raise(signal_number);
      Trace("lived on");
    });
    EXPECT_EQ(end.signal, signal_number);
    EXPECT_EQ(end.trace, "1234");
  }
}

// A signal sent during a hold waits for its end, sent to the holding thread or to another one
// that lets it through, faults by name included; then it ends the program as usual.
TEST(EndingSignals, SignalSentDuringAHoldWaitsForItsEnd) {
  struct Case {
    const char* what;
    int signal_number;
    bool other_thread;
  };
  const Case cases[] = {
      {"SIGTERM to the holding thread", SIGTERM, false},
      {"SIGSEGV to the holding thread", SIGSEGV, false},
      {"SIGSEGV to another thread", SIGSEGV, true},
      {"SIGBUS to another thread", SIGBUS, true},
      {"SIGTERM to another thread", SIGTERM, true},
      {"SIGUSR1 to another thread", SIGUSR1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ChildEnd end = RunChild([&c] {
      InstallTracedSteps();
      {
        const EndingsHeld outer;
        {
          const EndingsHeld inner;
          if (c.other_thread) {
            SendToAnotherThread(c.signal_number);
          } else {
            raise(c.signal_number);
          }
          Trace("held ");
        }
        // A hold within a hold ends nothing.
        Trace("still held ");
      }
      Trace("lived on");
    });
    EXPECT_EQ(end.signal, c.signal_number);
    EXPECT_EQ(end.trace, "held still held 1234");
  }
}

// The program's own fault does not wait: what follows it never runs.
TEST(EndingSignals, RealFaultDuringAHoldEndsAtOnce) {
  struct Case {
    const char* what;
    int signal_number;
    void (*fault)();
  };
  const Case cases[] = {
      {"a write through a null pointer", SIGSEGV, WriteThroughNull},
      {"abort", SIGABRT, [] { std::abort(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ChildEnd end = RunChild([&c] {
      InstallTracedSteps();
      const EndingsHeld held;
      c.fault();
      Trace("went on");
    });
    EXPECT_EQ(end.signal, c.signal_number);
    EXPECT_EQ(end.trace, "1234");
  }
}

// Ignored when the program starts (nohup): ignored still. An ending the program finds itself
// ends it all the same.
TEST(EndingSignals, IgnoredFromTheStartStaysIgnored) {
  const ChildEnd lives = RunChild([] {
    signal(SIGHUP, SIG_IGN);
    InstallTracedSteps();
    raise(SIGHUP);
    Trace("lived on");
  });
  EXPECT_EQ(lives.code, 0);
  EXPECT_EQ(lives.trace, "lived on");

  const ChildEnd ended = RunChild([] {
    signal(SIGHUP, SIG_IGN);
    InstallTracedSteps();
    EndAs(SIGHUP);
  });
  EXPECT_EQ(ended.signal, SIGHUP);
  EXPECT_EQ(ended.trace, "1234");
}

}  // namespace
