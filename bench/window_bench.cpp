// The window on an Xvfb server: key to presented frame, idle CPU, start-up to the first frame
// against `xterm -e true` on the same server, and how soon a close request ends the program.

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "figures.h"
#include "terminal_session.h"
#include "window_session.h"

// Last: Xlib's macros (None, Status) would break the headers above.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>

namespace {

using Clock = std::chrono::steady_clock;

const std::string kTitleRow = std::string(31, ' ') + "*** LURUTIN ***";
const ScreenRows kMenuRows = {
    kTitleRow, "", "", "1. Aloita musiikin tekeminen", "2. Ohjeet", "3. Kiitokset", "4. Lopeta"};

double Milliseconds(Clock::duration duration) {
  return std::chrono::duration<double, std::milli>(duration).count();
}

double Percentile(std::vector<double> values, double fraction) {
  std::sort(values.begin(), values.end());
  const size_t at = std::min(values.size() - 1, static_cast<size_t>(fraction * values.size()));
  return values[at];
}

// Seconds of CPU the process has used, user and system.
double CpuSeconds(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const size_t after_name = text.rfind(')');
  if (after_name == std::string::npos) return -1;
  std::istringstream fields(text.substr(after_name + 2));
  std::string field;
  double ticks = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14 || i == 15) ticks += std::stod(field);  // utime, stime
  }
  return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// An X error (the window gone in the middle) leaves the figure without a value instead of
// ending the benchmark.
int IgnoreXError(Display*, XErrorEvent*) {
  return 0;
}

// Key presses sent through XTest, the window's next change seen through DAMAGE: the time from a
// key to the pixels of its effect standing in the X server.
class KeyToFrame {
 public:
  KeyToFrame(const std::string& display_name, const std::string& window_id)
      : display_(XOpenDisplay(display_name.c_str())), window_(std::stoul(window_id)) {
    XSetErrorHandler(IgnoreXError);
    int event_base = 0, error_base = 0;
    if (display_ == nullptr || !XDamageQueryExtension(display_, &event_base, &error_base)) return;
    int major = 0, minor = 0;
    XDamageQueryVersion(display_, &major, &minor);
    damage_event_ = event_base + XDamageNotify;
    damage_ = XDamageCreate(display_, window_, XDamageReportNonEmpty);
    XSync(display_, False);
  }
  ~KeyToFrame() {
    if (damage_ != 0) XDamageDestroy(display_, damage_);
    if (display_ != nullptr) XCloseDisplay(display_);
  }
  bool Ready() const { return damage_ != 0; }

  // The milliseconds from the key to the first change of the window; nothing when none came.
  std::optional<double> Press(const char* key_name) {
    Settle();
    const KeyCode code = XKeysymToKeycode(display_, XStringToKeysym(key_name));
    const auto start = Clock::now();
    XTestFakeKeyEvent(display_, code, True, CurrentTime);
    XTestFakeKeyEvent(display_, code, False, CurrentTime);
    XFlush(display_);
    if (!NextDamage(std::chrono::milliseconds(2000))) return std::nullopt;
    return Milliseconds(Clock::now() - start);
  }

 private:
  bool NextDamage(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (Clock::now() < deadline) {
      while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        if (event.type == damage_event_) {
          XDamageSubtract(display_, damage_, 0, 0);
          return true;
        }
      }
      pollfd fd{ConnectionNumber(display_), POLLIN, 0};
      poll(&fd, 1, 5);
    }
    return false;
  }
  // Lets the last frame finish: no change for 100 ms.
  void Settle() {
    while (NextDamage(std::chrono::milliseconds(100))) {
    }
  }

  Display* display_;
  ::Window window_;
  Damage damage_ = 0;
  int damage_event_ = -1;
};

// From the start of the process until the menu stands in the window.
double WindowStartMs(const std::string& display) {
  WindowOptions options;
  options.display = display;
  const auto start = Clock::now();
  WindowSession session(options);
  if (!session.WaitForScreen(kMenuRows, 2)) return -1;
  const double elapsed = Milliseconds(Clock::now() - start);
  session.Keys({"4"});
  session.WaitForExit();
  return elapsed;
}

double XtermStartMs(const std::string& display) {
  const auto start = Clock::now();
  RunOnDisplay(display, {"xterm", "-e", "true"});
  return Milliseconds(Clock::now() - start);
}

// From a close request to the program's end, in the idle editor or while the player waits in the
// middle of a whole note at tempo 32 (the second of two, which waits for the first to end).
double CloseToExitMs(bool during_note) {
  WindowSession session;
  if (!session.WaitForScreen(kMenuRows, 2)) return -1;
  session.Keys({"1"});
  if (!session.WaitForRow(10, "599 nuottia j\x84ljell\x84")) return -1;
  if (during_note) {
    session.Keys({"t"});
    session.Type("32");
    session.Keys({"Return", "l"});
    session.Type("1");
    session.Keys({"Return", "c"});
    if (!session.WaitForRow(1, "T32  C1")) return -1;
    session.Keys({"c"});
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // well inside its 7 s wait
  }
  const auto start = Clock::now();
  session.Close();
  while (session.Running()) {
    if (Clock::now() - start > std::chrono::seconds(20)) return -1;
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  return Milliseconds(Clock::now() - start);
}

}  // namespace

LURUTIN_FIGURE_BENCH(WindowCloseBench) {
  if (!WindowSession::ToolsInstalled()) return {};
  std::vector<double> note_ms, idle_ms;
  for (int i = 0; i < 5; ++i) {
    note_ms.push_back(CloseToExitMs(true));
    idle_ms.push_back(CloseToExitMs(false));
  }
  const auto failed = [](const std::vector<double>& values) {
    return std::any_of(values.begin(), values.end(), [](double ms) { return ms < 0; });
  };
  const bool measured = !failed(note_ms) && !failed(idle_ms);
  const double worst = *std::max_element(note_ms.begin(), note_ms.end());
  return {
      {"window: close request during a whole note to the end, median of 5",
       Percentile(note_ms, 0.5), "ms", "close in the idle editor", Percentile(idle_ms, 0.5),
       "< 100 ms", measured && Percentile(note_ms, 0.5) < 100},
      {"window: close request during a whole note to the end, worst of 5", worst, "ms",
       "close in the idle editor", *std::max_element(idle_ms.begin(), idle_ms.end()), "< 100 ms",
       measured && worst < 100},
  };
}

LURUTIN_FIGURE_BENCH(WindowBench) {
  if (!WindowSession::ToolsInstalled()) return {};
  XDisplay display;

  // Key to frame: menu to help page and back, each a whole new screen.
  std::vector<double> key_ms;
  bool all_seen = true;
  {
    WindowOptions options;
    options.display = display.Name();
    WindowSession session(options);
    if (session.WaitForScreen(kMenuRows, 2)) {
      {
        KeyToFrame probe(display.Name(), session.WindowId());
        for (int i = 0; i < 100 && probe.Ready(); ++i) {
          const std::optional<double> ms = probe.Press(i % 2 == 0 ? "2" : "space");
          all_seen = all_seen && ms.has_value();
          if (ms) key_ms.push_back(*ms);
        }
      }
      session.Keys({"Escape"});
      session.WaitForExit();
    }
  }

  // Idle CPU over 10 s: the window with the menu, the window in a line input with its
  // blinking cursor, and the menu in a terminal as the baseline, all at once.
  constexpr int kIdleSeconds = 10;
  WindowSession menu;
  WindowSession input;
  TerminalSession terminal;
  double menu_cpu = -1, input_cpu = -1, terminal_cpu = -1;
  const bool started = menu.WaitForScreen(kMenuRows, 2) && input.WaitForScreen(kMenuRows, 2) &&
                       terminal.WaitForRow(8, "4. Lopeta");
  if (started) {
    input.Keys({"1"});
    input.WaitForRow(10, "599 nuottia j\x84ljell\x84");
    input.Keys({"l"});
    input.WaitUntil([](const WindowScreen& s) { return s.Cursor().has_value(); }, "the cursor");
    const double menu_start = CpuSeconds(menu.Pid());
    const double input_start = CpuSeconds(input.Pid());
    const double terminal_start = CpuSeconds(terminal.Pid());
    std::this_thread::sleep_for(std::chrono::seconds(kIdleSeconds));
    menu_cpu = (CpuSeconds(menu.Pid()) - menu_start) / kIdleSeconds * 100;
    input_cpu = (CpuSeconds(input.Pid()) - input_start) / kIdleSeconds * 100;
    terminal_cpu = (CpuSeconds(terminal.Pid()) - terminal_start) / kIdleSeconds * 100;
  }

  // Start-up, interleaved so both see the same machine.
  std::vector<double> window_ms, xterm_ms;
  for (int i = 0; i < 10; ++i) {
    window_ms.push_back(WindowStartMs(display.Name()));
    xterm_ms.push_back(XtermStartMs(display.Name()));
  }
  const bool all_started =
      std::none_of(window_ms.begin(), window_ms.end(), [](double ms) { return ms < 0; });

  constexpr double kFrameMs = 1000.0 / 60;
  const double median = key_ms.empty() ? -1 : Percentile(key_ms, 0.5);
  const double p99 = key_ms.empty() ? -1 : Percentile(key_ms, 0.99);
  return {
      {"window: key to frame, median of 100", median, "ms", "one 60 Hz frame", kFrameMs,
       "< 1 frame", all_seen && median >= 0 && median < kFrameMs},
      {"window: key to frame, 99th percentile", p99, "ms", "one 60 Hz frame", kFrameMs, "< 1 frame",
       all_seen && p99 >= 0 && p99 < kFrameMs},
      {"window: idle CPU, main menu, 10 s", menu_cpu, "% core", "terminal: idle main menu",
       terminal_cpu, "< 1 %", started && menu_cpu < 1},
      {"window: idle CPU, line input cursor, 10 s", input_cpu, "% core", "terminal: idle main menu",
       terminal_cpu, "< 2 %", started && input_cpu < 2},
      {"window: start-up to the menu (median of 10)", Percentile(window_ms, 0.5), "ms",
       "xterm -e true start-up", Percentile(xterm_ms, 0.5), "reported", all_started},
  };
}
