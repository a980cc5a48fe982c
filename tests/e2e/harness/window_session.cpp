/*
 * Starts the X server, an optional window manager and the program as child processes, and drives
 * the program from outside through xdotool, xwd and Xlib. A session first settles its display,
 * then makes a temporary directory and forks the program into it; window_id_ is filled by
 * WaitForWindow, which the calls that need the window run first. The waits poll: WaitForRow and
 * WaitForScreen hand a predicate to WaitUntil, which takes a new screenshot for each look. Running
 * reaps the program and keeps its end in status_, which WaitForExit and the destructor depend on.
 */
#include "window_session.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "plain_run.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kPollInterval = std::chrono::milliseconds(10);
// Also the limit for the window manager to become ready.
constexpr int kXvfbStartMs = 10000;

// The pointers lead into the strings themselves, so the vector must outlive them and stay
// unchanged until exec. The null at the end is what exec takes as the end of the list.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path ? path : "/usr/bin:/bin");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    if (access((folder + "/" + program).c_str(), X_OK) == 0) return true;
  }
  return false;
}

// Only async-signal-safe calls between fork and exec. The child also ends with the test, however
// the test ends, so no X server or program is left behind.
void DefaultSignals() {
  // The setting survives exec. Linux ties it to the thread that forked, not to the whole process,
  // so the thread that starts a child has to live as long as the child is needed.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  sigset_t none;
  sigemptyset(&none);
  // A blocked or ignored signal stays so across exec; without these resets the child would inherit
  // what the test process had set.
  sigprocmask(SIG_SETMASK, &none, nullptr);
  for (int signal_number = 1; signal_number < NSIG; ++signal_number) signal(signal_number, SIG_DFL);
}

// Loaded at the first screenshot and shared by the later ones, which also suits the glyph map
// WindowScreen builds just once.
const ConsoleFont& InstalledFont() {
  static const ConsoleFont font = LoadConsoleFont();
  return font;
}

ExitStatus StatusOf(int wait_status) {
  // waitpid is called without WUNTRACED or WCONTINUED, so a child that did not exit was ended by a
  // signal.
  if (WIFEXITED(wait_status)) return ExitStatus::Code(WEXITSTATUS(wait_status));
  return ExitStatus::Signal(WTERMSIG(wait_status));
}

// Letters the tests type that the server's US keymap has no key for, lower case and capital.
// xdotool would bind each to a spare key only for the moment of its press and take it back at
// once: a program that reads the press after that finds no letter on the key.
constexpr std::pair<KeySym, KeySym> kExtraLetters[] = {
    {XK_adiaeresis, XK_Adiaeresis}, {XK_odiaeresis, XK_Odiaeresis}, {XK_aring, XK_Aring}};

// Puts each pair of kExtraLetters on a key of its own, from the top free keys down, where it
// stays for as long as the server runs.
void BindExtraLetters(const std::string& display_name) {
  Display* x = XOpenDisplay(display_name.c_str());
  if (x == nullptr) throw std::runtime_error("cannot open " + display_name);
  int first = 0, last = 0;
  XDisplayKeycodes(x, &first, &last);
  int per_key = 0;
  KeySym* map = XGetKeyboardMapping(x, static_cast<KeyCode>(first), last - first + 1, &per_key);
  // The map is one flat array with per_key symbols for each key code, starting at first: with
  // first 8 and 7 symbols a key, code 10 begins at index 14. A key is free when its whole group is
  // NoSymbol.
  auto unused = [&](int code) {
    const KeySym* symbols = map + (code - first) * per_key;
    return std::all_of(symbols, symbols + per_key, [](KeySym s) { return s == NoSymbol; });
  };
  int free_key = last;
  bool all_bound = true;
  for (const auto& [lower, upper] : kExtraLetters) {
    while (free_key >= first && !unused(free_key)) --free_key;
    if (free_key < first) {
      // Leaves the loop instead of throwing here, so that the map and the connection are released
      // before the error goes out.
      all_bound = false;
      break;
    }
    KeySym pair[] = {lower, upper};
    // The local copy of the map does not learn of the change, so free_key has to step past the key
    // just bound; otherwise the next pair would land on it too.
    XChangeKeyboardMapping(x, free_key--, 2, pair, 1);
  }
  // Waits until the server has handled the changes, so that the letters are in place when the
  // constructor of XDisplay returns.
  XSync(x, False);
  XFree(map);
  XCloseDisplay(x);
  if (!all_bound) throw std::runtime_error("no free key for the extra letters");
}

}  // namespace

XDisplay::XDisplay(const std::string& screen) {
  int fds[2];
  if (pipe(fds) != 0) throw std::system_error(errno, std::generic_category(), "pipe");
  // Only the read end is closed on exec: Xvfb must inherit the write end, whose number it gets in
  // its arguments.
  fcntl(fds[0], F_SETFD, FD_CLOEXEC);
  // With -displayfd the server picks a free display number and writes it to the descriptor.
  // -noreset matters for the bound letters: by default the server resets when its last client
  // disconnects, which would drop them between two tool runs.
  std::vector<std::string> args = {"Xvfb",      "-displayfd", std::to_string(fds[1]),
                                   "-screen",   "0",          screen,
                                   "-nolisten", "tcp",        "-noreset"};
  std::vector<char*> argv = Pointers(args);
  pid_ = fork();
  if (pid_ < 0) throw std::system_error(errno, std::generic_category(), "fork");
  if (pid_ == 0) {
    DefaultSignals();
    const int null_fd = open("/dev/null", O_RDWR);
    dup2(null_fd, STDIN_FILENO);
    dup2(null_fd, STDOUT_FILENO);
    dup2(null_fd, STDERR_FILENO);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  // With the parent's copy closed, a server that dies early shows as end of file below instead of
  // using up the whole deadline.
  close(fds[1]);
  std::string number;
  const auto deadline = Clock::now() + std::chrono::milliseconds(kXvfbStartMs);
  // The number may come in pieces, so it counts as complete only with its newline: "9" alone could
  // still become "99". The short poll lets the deadline be checked when nothing arrives.
  while (number.find('\n') == std::string::npos && Clock::now() < deadline) {
    pollfd fd{fds[0], POLLIN, 0};
    if (poll(&fd, 1, 100) <= 0) continue;
    char buffer[32];
    const ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n <= 0) break;
    number.append(buffer, static_cast<size_t>(n));
  }
  close(fds[0]);
  if (number.find('\n') == std::string::npos) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    throw std::runtime_error("Xvfb did not start");
  }
  name_ = ":" + number.substr(0, number.find('\n'));
  // A constructor that throws gets no destructor call, so the server has to be ended and reaped
  // here.
  try {
    BindExtraLetters(name_);
  } catch (...) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    throw;
  }
}

XDisplay::~XDisplay() {
  // SIGTERM lets the server shut down by itself; waitpid then blocks until it has gone and leaves
  // no zombie.
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
}

bool WindowManager::Installed() {
  return OnPath("evilwm");
}

// Opens its own connection and builds arguments and environment before the fork, since the child
// may not allocate memory. After the fork it polls the root window until the manager announces
// itself.
WindowManager::WindowManager(const std::string& display) {
  Display* x = XOpenDisplay(display.c_str());
  if (x == nullptr) throw std::runtime_error("cannot open " + display);
  const Atom supported = XInternAtom(x, "_NET_SUPPORTED", False);
  const ::Window root = DefaultRootWindow(x);
  // Xvfb has no font by the name evilwm looks for first.
  std::vector<std::string> args = {"evilwm", "-fn", "fixed"};
  std::vector<char*> argv = Pointers(args);
  std::vector<std::string> variables = {"DISPLAY=" + display};
  for (char** entry = environ; *entry != nullptr; ++entry) {
    // The inherited DISPLAY is left out so that the new one is the single entry of that name. The
    // comparison includes the equals sign, so a longer name that merely begins with DISPLAY is
    // kept.
    if (std::strncmp(*entry, "DISPLAY=", 8) != 0) variables.emplace_back(*entry);
  }
  std::vector<char*> envp = Pointers(variables);
  pid_ = fork();
  if (pid_ < 0) throw std::system_error(errno, std::generic_category(), "fork");
  if (pid_ == 0) {
    DefaultSignals();
    const int null_fd = open("/dev/null", O_RDWR);
    dup2(null_fd, STDIN_FILENO);
    dup2(null_fd, STDOUT_FILENO);
    dup2(null_fd, STDERR_FILENO);
    execvpe(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  const auto deadline = Clock::now() + std::chrono::milliseconds(kXvfbStartMs);
  bool ready = false;
  while (!ready && Clock::now() < deadline) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0, left = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(x, root, supported, 0, 1024, False, XA_ATOM, &type, &format, &items, &left,
                       &data);
    // The count stays 0 while the property is missing or has another type than XA_ATOM.
    ready = items > 0;
    if (data != nullptr) XFree(data);
    if (!ready) std::this_thread::sleep_for(kPollInterval);
  }
  XCloseDisplay(x);
  if (!ready) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    throw std::runtime_error("evilwm did not start");
  }
}

WindowManager::~WindowManager() {
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
}

// Collects the command's output until end of file, then its exit status. An exit code other than
// 0, an end by a signal and a failed exec (127) all throw, which WaitForWindow uses to tell that
// no window matches yet.
std::string RunOnDisplay(const std::string& display, const std::vector<std::string>& command) {
  int fds[2];
  // Both ends close on exec; the copy dup2 makes as standard output does not carry the flag and
  // stays open in the command.
  if (pipe2(fds, O_CLOEXEC) != 0) throw std::system_error(errno, std::generic_category(), "pipe");
  std::vector<std::string> args = command;
  std::vector<char*> argv = Pointers(args);
  std::vector<std::string> variables = {"DISPLAY=" + display};
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (std::strncmp(*entry, "DISPLAY=", 8) != 0) variables.emplace_back(*entry);
  }
  std::vector<char*> envp = Pointers(variables);
  const pid_t pid = fork();
  if (pid < 0) throw std::system_error(errno, std::generic_category(), "fork");
  if (pid == 0) {
    DefaultSignals();
    dup2(fds[1], STDOUT_FILENO);
    const int null_fd = open("/dev/null", O_RDWR);
    dup2(null_fd, STDIN_FILENO);
    dup2(null_fd, STDERR_FILENO);
    execvpe(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  // While the parent held a write end, the read loop below would never see end of file.
  close(fds[1]);
  std::string output;
  char buffer[65536];
  ssize_t n = 0;
  // Reading comes before waitpid: a screenshot is larger than a pipe holds, so a command waited
  // for first would block on its write and not exit.
  while ((n = read(fds[0], buffer, sizeof buffer)) != 0) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    output.append(buffer, static_cast<size_t>(n));
  }
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error(command[0] + " failed");
  }
  return output;
}

bool WindowSession::ToolsInstalled() {
  return OnPath("Xvfb") && OnPath("xdotool") && OnPath("xwd");
}

WindowSession::WindowSession(WindowOptions options) : display_name_(options.display) {
  if (display_name_.empty()) {
    display_name_ = own_display_.emplace(options.screen).Name();
    // Started only on a display of the session's own. It is declared after own_display_, so it is
    // destroyed first, while its server still runs.
    if (options.window_manager) window_manager_.emplace(display_name_);
  }
  // mkdtemp writes the final name over the X's, which is why the string must be changeable. The
  // child later uses the same string for chdir.
  std::string pattern = (std::filesystem::temp_directory_path() / "lurutin-window-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::system_error(errno, std::generic_category(), "mkdtemp");
  }
  directory_ = pattern;
  std::vector<std::string> args = {LURUTIN_BINARY};
  args.insert(args.end(), options.arguments.begin(), options.arguments.end());
  // The program gets this list alone, not the test's environment, so settings of the machine do
  // not reach it; the sanitizer options below are passed on by name.
  std::vector<std::pair<std::string, std::string>> variables = {
      {"PATH", "/usr/local/bin:/usr/bin:/bin"},
      {"HOME", directory_.string()},
      {"LANG", "C.UTF-8"},
      {"LC_ALL", "C.UTF-8"},
      {"DISPLAY", display_name_},
      {"SDL_AUDIODRIVER", options.audio_driver},
      {"SDL_DISKAUDIOFILE", DiskAudioFile(directory_).string()},
  };
  for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS"}) {
    if (const char* value = std::getenv(name)) variables.emplace_back(name, value);
  }
  // The test's own replace the defaults: a second entry of a name would never be seen.
  for (const auto& variable : options.environment) {
    // Erasing before adding also settles a name given twice in options.environment: the later
    // value wins.
    std::erase_if(variables, [&](const auto& known) { return known.first == variable.first; });
    variables.push_back(variable);
  }
  std::vector<std::string> entries;
  for (const auto& [name, value] : variables) entries.push_back(name + "=" + value);
  std::vector<char*> argv = Pointers(args);
  std::vector<char*> envp = Pointers(entries);
  const std::string log = (directory_ / "output.log").string();
  pid_ = fork();
  if (pid_ < 0) throw std::system_error(errno, std::generic_category(), "fork");
  if (pid_ == 0) {
    DefaultSignals();
    // The directory changes before execve, so a relative LURUTIN_BINARY would be looked up inside
    // the temporary directory. Code 126 tells this failure from a failed exec, 127.
    if (chdir(pattern.c_str()) != 0) _exit(126);
    const rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    const int null_fd = open("/dev/null", O_RDONLY);
    const int log_fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(null_fd, STDIN_FILENO);
    // Both streams share one open file and its offset, so their output lands in the order written
    // and neither overwrites the other.
    dup2(log_fd, STDOUT_FILENO);
    dup2(log_fd, STDERR_FILENO);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
}

// The program is killed and reaped before its directory goes. The window manager and the server,
// being members, end after this body.
WindowSession::~WindowSession() {
  if (Running()) {
    kill(pid_, SIGKILL);
    WaitForExit();
  }
  // The overload with an error code keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(directory_, ignored);
}

std::string WindowSession::Output() const {
  std::ifstream file(directory_ / "output.log");
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

bool WindowSession::Running() {
  // Once the end is known, waitpid must not be asked again: the child is reaped and its process id
  // may be reused.
  if (status_.kind != ExitStatus::Kind::Running) return false;
  int status = 0;
  if (waitpid(pid_, &status, WNOHANG) == pid_) status_ = StatusOf(status);
  return status_.kind == ExitStatus::Kind::Running;
}

// When time runs out the result still has the kind Running, so a comparison with an expected exit
// fails.
ExitStatus WindowSession::WaitForExit(Timeout timeout) {
  const auto deadline = Clock::now() + timeout;
  while (Running() && Clock::now() < deadline) std::this_thread::sleep_for(kPollInterval);
  return status_;
}

testing::AssertionResult WindowSession::WaitForWindow(Timeout timeout) {
  // A found window is remembered, so later calls return at once, even after the program has ended.
  if (!window_id_.empty()) return testing::AssertionSuccess();
  const auto deadline = Clock::now() + timeout;
  while (Clock::now() < deadline) {
    if (!Running()) {
      return testing::AssertionFailure() << "the program ended before its window showed:\n"
                                         << Output();
    }
    // xdotool fails when its search finds nothing, and RunOnDisplay turns that into the exception
    // caught below. std::system_error is a runtime_error too, so a failed pipe or fork is likewise
    // retried until the deadline.
    try {
      const std::string found =
          RunOnDisplay(display_name_, {"xdotool", "search", "--onlyvisible", "--name", "^Lurutin"});
      if (!found.empty()) {
        // xdotool prints one window id per line; the first is taken, so "4194307\n4194310\n" gives
        // "4194307".
        window_id_ = found.substr(0, found.find('\n'));
        // Keys go where the keyboard focus is: on the window.
        RunOnDisplay(display_name_, {"xdotool", "windowfocus", window_id_});
        return testing::AssertionSuccess();
      }
    } catch (const std::runtime_error&) {
      // No window yet.
    }
    std::this_thread::sleep_for(kPollInterval);
  }
  return testing::AssertionFailure() << "no window showed\n" << Output();
}

std::string WindowSession::Title() {
  if (!WaitForWindow()) throw std::runtime_error("no window");
  std::string name = RunOnDisplay(display_name_, {"xdotool", "getwindowname", window_id_});
  // Removes just the newline xdotool adds; blanks in the title stay.
  if (!name.empty() && name.back() == '\n') name.pop_back();
  return name;
}

RgbImage WindowSession::Screenshot() {
  if (!WaitForWindow()) throw std::runtime_error("no window");
  return ParseXwd(RunOnDisplay(display_name_, {"xwd", "-silent", "-id", window_id_}));
}

WindowScreen WindowSession::Screen() {
  return WindowScreen(Screenshot(), InstalledFont());
}

// Waiting for the window and waiting for the screen each get the full timeout, so a call may take
// about twice as long as asked.
testing::AssertionResult WindowSession::WaitUntil(
    const std::function<bool(const WindowScreen&)>& done, std::string_view what, Timeout timeout) {
  if (testing::AssertionResult shown = WaitForWindow(timeout); !shown) return shown;
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    const bool running = Running();
    const WindowScreen screen = Screen();
    // Judged before the deadline is checked, so a screen that is right at the last look still
    // counts.
    if (done(screen)) return testing::AssertionSuccess();
    if (!running || Clock::now() >= deadline) {
      return testing::AssertionFailure()
             << (running ? "timed out waiting for " : "the program ended before ") << what
             << "; the window shows:\n"
             << screen.Dump();
    }
    std::this_thread::sleep_for(kPollInterval);
  }
}

testing::AssertionResult WindowSession::WaitForRow(int row, std::string_view cp437,
                                                   Timeout timeout) {
  // RowText drops trailing blanks, so cp437 must be given without them to match; WaitForScreen
  // trims its rows itself.
  return WaitUntil([&](const WindowScreen& screen) { return screen.RowText(row) == cp437; },
                   "row " + std::to_string(row) + " to read \"" + Cp437ToUtf8(cp437) + "\"",
                   timeout);
}

testing::AssertionResult WindowSession::WaitForScreen(const ScreenRows& rows, int first_row,
                                                      Timeout timeout) {
  auto matches = [&](const WindowScreen& screen) {
    for (int row = 1; row <= 50; ++row) {
      // With first_row 3, row 3 compares with rows[0], while row 2 gives -1 and must be blank, as
      // must the rows after the last one given.
      const int index = row - first_row;
      std::string want;
      if (index >= 0 && index < static_cast<int>(rows.size())) want = rows[index];
      want = want.substr(0, want.find_last_not_of(' ') + 1);
      if (screen.RowText(row) != want) return false;
    }
    return true;
  };
  return WaitUntil(matches, "the expected screen", timeout);
}

void WindowSession::Keys(const std::vector<std::string>& names) {
  if (!WaitForWindow()) throw std::runtime_error("no window");
  // One xdotool run sends the whole list, with 20 ms between keystrokes.
  std::vector<std::string> command = {"xdotool", "key", "--delay", "20"};
  command.insert(command.end(), names.begin(), names.end());
  RunOnDisplay(display_name_, command);
}

void WindowSession::Type(std::string_view utf8) {
  if (!WaitForWindow()) throw std::runtime_error("no window");
  RunOnDisplay(display_name_, {"xdotool", "type", "--delay", "20", std::string(utf8)});
}

// Returns once the request is sent, without waiting for the program to act on it; WaitForExit does
// that.
void WindowSession::Close() {
  if (!WaitForWindow()) throw std::runtime_error("no window");
  Display* display = XOpenDisplay(display_name_.c_str());
  if (display == nullptr) throw std::runtime_error("cannot open " + display_name_);
  // xdotool prints ids in decimal, which is what stoul reads by default.
  const ::Window window = std::stoul(window_id_);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the X server delivers the event to the client that created the
  // window, here the program.
  XSendEvent(display, window, False, NoEventMask, &event);
  XFlush(display);
  XCloseDisplay(display);
}
