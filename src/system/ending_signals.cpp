#include "system/ending_signals.h"

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace {

// Every signal whose default action ends the process, except SIGKILL, which cannot be caught,
// and SIGXFSZ, which is ignored.
constexpr int kEndingSignals[] = {SIGHUP,    SIGINT,  SIGQUIT,   SIGILL,  SIGTRAP, SIGABRT, SIGBUS,
                                  SIGFPE,    SIGUSR1, SIGSEGV,   SIGUSR2, SIGPIPE, SIGALRM, SIGTERM,
                                  SIGSTKFLT, SIGXCPU, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSYS};

bool EndsTheProgram(int signal_number) {
  for (const int ending : kEndingSignals) {
    if (ending == signal_number) return true;
  }
  // The real-time signals the C library leaves to programs end them too.
  return signal_number >= SIGRTMIN && signal_number <= SIGRTMAX;
}

constexpr int kStepCount = static_cast<int>(EndingStep::kNameRescue) + 1;

// Process-wide, as a signal reaches no object.
std::atomic<void (*)()> g_steps[kStepCount];
std::atomic<int> g_holds{0};
std::atomic<int> g_deferred{0};  // the signal that waits for the holds to end, or 0

// A crash from running out of stack still finds room for the handler here.
alignas(16) char g_signal_stack[64 * 1024];

static_assert(std::atomic<int>::is_always_lock_free, "handlers need lock-free flags");
static_assert(std::atomic<void (*)()>::is_always_lock_free, "handlers need lock-free pointers");

void RunSteps() {
  for (const std::atomic<void (*)()>& step : g_steps) {
    if (void (*act)() = step.load()) act();
  }
}

// With its default action back the signal ends the process as soon as it is unblocked (a fault
// simply happens again).
void RaiseWithDefault(int signal_number) {
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  sigaction(signal_number, &default_action, nullptr);
  raise(signal_number);
}

// Sent by a process rather than caused by what this thread ran. The program's own abort is its
// fault, not a request.
bool SentByAProcess(int signal_number, const siginfo_t& info) {
  if (info.si_code > 0) return false;
  return signal_number != SIGABRT || info.si_pid != getpid();
}

// True when the signal is left to the end of the holds. Whichever of this handler and the last
// hold's end takes it from g_deferred acts on it.
bool Defer(int signal_number) {
  if (g_holds.load() == 0) return false;
  int none = 0;
  // One waiting already ends the program; this one adds nothing.
  if (!g_deferred.compare_exchange_strong(none, signal_number)) return true;
  if (g_holds.load() > 0) return true;
  return g_deferred.exchange(0) == 0;
}

void TakeEnding(int signal_number, siginfo_t* info, void*) {
  const int saved_errno = errno;
  if (info != nullptr && SentByAProcess(signal_number, *info) && Defer(signal_number)) {
    errno = saved_errno;
    return;
  }
  RunSteps();
  RaiseWithDefault(signal_number);
}

}  // namespace

void InstallEndingSignals() {
  stack_t stack{};
  stack.ss_sp = g_signal_stack;
  stack.ss_size = sizeof g_signal_stack;
  sigaltstack(&stack, nullptr);

  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGXFSZ, &ignore, nullptr);

  struct sigaction action {};
  // A second signal waits until the first has done every step.
  sigfillset(&action.sa_mask);
  action.sa_sigaction = TakeEnding;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
    if (!EndsTheProgram(signal_number)) continue;
    struct sigaction inherited {};
    if (sigaction(signal_number, nullptr, &inherited) != 0) continue;
    // Whoever started the program asked for it to live on (nohup).
    if ((inherited.sa_flags & SA_SIGINFO) == 0 && inherited.sa_handler == SIG_IGN) continue;
    sigaction(signal_number, &action, nullptr);
  }
}

void OnEnding(EndingStep step, void (*act)()) {
  g_steps[static_cast<int>(step)] = act;
}

void EndAs(int signal_number) {
  sigset_t all;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, nullptr);
  RunSteps();
  RaiseWithDefault(signal_number);
  sigset_t one;
  sigemptyset(&one);
  sigaddset(&one, signal_number);
  pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
  _exit(128 + signal_number);  // not reached: the signal ended the process
}

EndingsHeld::EndingsHeld() {
  g_holds.fetch_add(1);
}

EndingsHeld::~EndingsHeld() {
  // The signals this thread held back arrive when `blocked_` ends, after this.
  if (g_holds.fetch_sub(1) == 1) {
    if (const int deferred = g_deferred.exchange(0); deferred != 0) raise(deferred);
  }
}
