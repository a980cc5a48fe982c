#include "terminal/ncurses_terminal.h"

#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "system/ending_signals.h"
#include "system/file_io.h"
#include "terminal/ansi_colours.h"
#include "terminal/frame_output.h"
#include "terminal/key_decoder.h"
#include "terminal/size_notice.h"
#include "terminal/terminal_restore.h"
#include "terminal/terminfo.h"
#include "terminal/window_title.h"
#include "text/cp437.h"

namespace {

using Clock = std::chrono::steady_clock;

// Long enough for the bytes of one key to arrive together, short enough not to be noticed
// after Esc.
constexpr auto kEscapeDelay = std::chrono::milliseconds(25);

bool IsUtf8Locale() {
  std::string codeset = nl_langinfo(CODESET);
  std::transform(codeset.begin(), codeset.end(), codeset.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return codeset == "utf-8" || codeset == "utf8";
}

// Takes the character set from the user's locale; only that: numbers must keep their decimal
// point whatever the locale. True when it is UTF-8.
bool UseLocaleCharacterSet() {
  std::setlocale(LC_CTYPE, "");
  return IsUtf8Locale();
}

termios TerminalModes() {
  termios modes{};
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO) || tcgetattr(STDIN_FILENO, &modes) != 0) {
    throw std::runtime_error("standard input and output must be a terminal");
  }
  return modes;
}

// The terminal's description, loaded while this lives.
class Terminfo {
 public:
  Terminfo() {
    std::string error;
    if (!LoadTerminfo(STDOUT_FILENO, error)) throw std::runtime_error(error);
  }
  ~Terminfo() { UnloadTerminfo(); }
  Terminfo(const Terminfo&) = delete;
  Terminfo& operator=(const Terminfo&) = delete;
};

// Every key reaches the program as typed, nothing is echoed, and the output is sent as it is;
// the modes from before come back at the end.
class RawModes {
 public:
  explicit RawModes(const termios& saved) : saved_(saved), modes_(saved) {
    termios& modes = modes_;
    modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ISIG | IEXTEN | ECHO | ECHONL);
    modes.c_iflag &= ~static_cast<tcflag_t>(IXON | BRKINT | PARMRK | ICRNL | INLCR | IGNCR);
    modes.c_oflag &= ~static_cast<tcflag_t>(ONLCR);
    modes.c_cc[VMIN] = 1;
    modes.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSADRAIN, &modes);
  }
  ~RawModes() { tcsetattr(STDIN_FILENO, TCSADRAIN, &saved_); }
  RawModes(const RawModes&) = delete;
  RawModes& operator=(const RawModes&) = delete;
  const termios& Modes() const { return modes_; }

 private:
  termios saved_;
  termios modes_;
};

ColourMode ColoursOf() {
  const int count = TerminfoNumber("colors");
  const bool settable =
      TerminfoRawString("setaf") != nullptr || TerminfoRawString("setf") != nullptr;
  if (!settable || count < 8) return ColourMode::None;
  return count >= 16 ? ColourMode::Sixteen : ColourMode::Eight;
}

// A colour by its ANSI number: setaf takes that, the older setf the PC's own.
std::string ColourString(const char* ansi_name, const char* pc_name, int ansi_colour) {
  if (TerminfoRawString(ansi_name) != nullptr) return TerminfoString(ansi_name, ansi_colour);
  return TerminfoString(pc_name, PcColour(ansi_colour));
}

TerminalStrings ReadTerminalStrings() {
  TerminalStrings strings;
  strings.move_to = [](int row, int column) { return TerminfoString("cup", row - 1, column - 1); };
  strings.move_right = [](int count) { return TerminfoString("cuf", count); };
  strings.colours = ColoursOf();
  if (strings.colours != ColourMode::None) {
    for (int colour = 0; colour < 16; ++colour) {
      strings.foreground[colour] = ColourString("setaf", "setf", colour);
    }
    for (int colour = 0; colour < 8; ++colour) {
      strings.background[colour] = ColourString("setab", "setb", colour);
    }
  }
  strings.normal = TerminfoString("sgr0");
  strings.bold = TerminfoString("bold");
  strings.blink = TerminfoString("blink");
  strings.reverse = TerminfoString("rev");
  strings.hide_cursor = TerminfoString("civis");
  strings.show_cursor = TerminfoString("cnorm");
  strings.clear = TerminfoString("clear");
  for (int byte = 0; byte < 256; ++byte) {
    const auto cp437 = static_cast<uint8_t>(byte);
    const auto shown_as = static_cast<wchar_t>(Cp437ToUnicode(cp437));
    char encoded[MB_LEN_MAX];
    std::mbstate_t state{};
    const size_t length =
        wcwidth(shown_as) == 1 ? std::wcrtomb(encoded, shown_as, &state) : static_cast<size_t>(-1);
    strings.glyphs[byte] = length != static_cast<size_t>(-1) && length > 0
                               ? std::string(encoded, length)
                               : std::string(1, Cp437ToAscii(cp437));
  }
  return strings;
}

// The window's real size, not LINES and COLUMNS a shell may have exported long ago.
std::optional<TerminalSize> WindowSize() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) {
    return std::nullopt;
  }
  return TerminalSize{size.ws_col, size.ws_row};
}

TerminalSize StartSize() {
  if (auto size = WindowSize()) return *size;
  const int columns = TerminfoNumber("cols");
  const int rows = TerminfoNumber("lines");
  return {columns > 0 ? columns : 80, rows > 0 ? rows : 24};
}

}  // namespace

struct NcursesTerminal::State {
  State();
  ~State();
  void ReadInput();
  void ApplyNewSize();
  void RunWhenReadable();

  bool utf8 = UseLocaleCharacterSet();
  termios saved_modes = TerminalModes();
  // Installed before the terminal is taken over, and it outlives the taking.
  TerminalRestore restore;
  Terminfo terminfo;
  RawModes raw_modes{saved_modes};
  TerminalStrings strings = ReadTerminalStrings();
  // Writing the bottom-right cell scrolls a terminal that wraps at once.
  bool last_cell_scrolls = TerminfoFlag("am") && !TerminfoFlag("xenl");
  std::string leave_bytes;  // back to the main screen with a visible cursor and plain colours
  TerminalSize size = StartSize();
  KeyDecoder decoder{KeyDecoderOptions{}};
  Clock::time_point last_input;

  ShownFrame shown;
  std::optional<std::pair<TerminalSize, TerminalSize>> notice;

  bool titles = false;  // the terminal has a window title, and the user's is on its stack
  int watched_fd = -1;
  std::function<void()> on_readable;
  bool offer_window = false;
};

NcursesTerminal::State::State() {
  titles = HasWindowTitle();
  leave_bytes = std::string(titles ? kPopTitle : "") + TerminfoString("sgr0") +
                TerminfoString("op") + TerminfoString("cnorm") + TerminfoString("rmkx") +
                TerminfoString("rmcup");
  // Cancel (CAN) first ends any escape sequence the signal may have cut in two.
  restore.Arm(STDIN_FILENO, saved_modes, STDOUT_FILENO, "\x18" + leave_bytes);
  // Back after a stop the frame is drawn anew, as after a resize.
  restore.ArmResume(raw_modes.Modes(), TerminfoString("smcup") + TerminfoString("smkx") +
                                           std::string(titles ? kPushTitle : ""));

  KeyDecoderOptions options;
  options.terminal_keys = TerminfoKeys(TerminfoRawString);
  options.utf8 = utf8;
  if (!utf8) {
    for (int byte = 0x80; byte < 0x100; ++byte) {
      const char single = static_cast<char>(byte);
      wchar_t wide = 0;
      std::mbstate_t state{};
      if (std::mbrtowc(&wide, &single, 1, &state) == 1) {
        options.high_bytes[byte - 0x80] = UnicodeToCp437(static_cast<char32_t>(wide)).value_or(0);
      }
    }
  }
  decoder = KeyDecoder(std::move(options));
  // The alternate screen, no cursor, the cursor and editing keys sending what terminfo
  // describes, and the user's title kept on the terminal's title stack.
  WriteAll(STDOUT_FILENO, TerminfoString("smcup") + strings.hide_cursor + TerminfoString("smkx") +
                              std::string(titles ? kPushTitle : ""));
}

NcursesTerminal::State::~State() {
  std::string bytes = leave_bytes;
  // Without a screen of its own the shell goes on below the program's.
  if (TerminfoRawString("rmcup") == nullptr) bytes = strings.move_to(size.rows, 1) + bytes;
  WriteAll(STDOUT_FILENO, bytes);
}

void NcursesTerminal::State::ApplyNewSize() {
  if (auto window = WindowSize()) size = *window;
  // What a terminal shows after a resize is its own choice: draw everything again.
  shown.screen_known = false;
  shown.cursor_row = 0;
  shown.cursor_column = 0;
  shown.cursor_visible.reset();
  notice.reset();
}

void NcursesTerminal::State::ReadInput() {
  char buffer[4096];
  const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
  if (n > 0) {
    decoder.Feed(std::string_view(buffer, static_cast<size_t>(n)));
    last_input = Clock::now();
  } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
    // The terminal is gone: end as a hang-up does, also where hang-ups are ignored.
    EndAs(SIGHUP);
  }
}

NcursesTerminal::NcursesTerminal() : state_(std::make_unique<State>()) {}

NcursesTerminal::~NcursesTerminal() = default;

void NcursesTerminal::Present(const Framebuffer& screen, int cursor_row, int cursor_column,
                              bool cursor_visible) {
  State& s = *state_;
  const int rows = std::min(s.size.rows, kScreenRows);
  const int columns = std::min(s.size.columns, kScreenColumns);
  const bool cursor_shown = cursor_visible && cursor_row <= rows && cursor_column <= columns + 1;
  const FrameRequest request{
      screen,
      rows,
      columns,
      std::clamp(cursor_row, 1, rows),
      std::clamp(std::min(cursor_column, kScreenColumns), 1, columns),
      cursor_shown,
      s.last_cell_scrolls && rows == s.size.rows && columns == s.size.columns};
  // One write: the terminal never shows half a frame.
  WriteAll(STDOUT_FILENO, FrameBytes(s.shown, request, s.strings));
  s.notice.reset();
}

void NcursesTerminal::PresentSizeNotice(TerminalSize needed, TerminalSize found) {
  State& s = *state_;
  if (s.notice == std::pair{needed, found}) return;
  const std::vector<std::string> lines = SizeNoticeLines(needed, found, s.size, s.offer_window);
  WriteAll(STDOUT_FILENO, NoticeBytes(s.shown, lines, s.size.rows, s.size.columns, s.strings));
  s.notice = std::pair{needed, found};
}

InputEvent NcursesTerminal::ReadEvent(int timeout_ms) {
  State& s = *state_;
  std::optional<Clock::time_point> deadline;
  if (timeout_ms >= 0) deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    if (auto key = s.decoder.Next()) return {InputEvent::Kind::Key, *key, {}};
    if (s.restore.TakeResize()) {
      s.ApplyNewSize();
      return {InputEvent::Kind::Resize, {}, {}};
    }
    const auto now = Clock::now();
    const auto escape_end = s.last_input + kEscapeDelay;
    if (s.decoder.Waiting() && now >= escape_end) {
      s.decoder.Flush();
      continue;
    }
    std::optional<Clock::time_point> wake = deadline;
    if (s.decoder.Waiting()) wake = wake ? std::min(*wake, escape_end) : escape_end;
    int wait_ms = -1;
    if (wake) {
      const auto left = std::max(*wake - now, Clock::duration::zero());
      wait_ms = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
    }
    pollfd fds[3] = {{STDIN_FILENO, POLLIN, 0},
                     {s.restore.ResizeFd(), POLLIN, 0},
                     {s.watched_fd, POLLIN, 0}};  // poll skips a negative one
    const int ready = poll(fds, 3, wait_ms);
    if (ready > 0) {
      if (fds[2].revents != 0) s.RunWhenReadable();
      if (fds[0].revents != 0) s.ReadInput();
      continue;
    }
    if (deadline && Clock::now() >= *deadline) {
      if (s.decoder.Waiting() && Clock::now() >= escape_end) continue;
      return {};
    }
  }
}

TerminalSize NcursesTerminal::Size() {
  return state_->size;
}

void NcursesTerminal::RequestSize(TerminalSize size) {
  // xterm's window operation 8: resize the text area to rows x columns.
  WriteAll(STDOUT_FILENO,
           "\x1b[8;" + std::to_string(size.rows) + ";" + std::to_string(size.columns) + "t");
}

void NcursesTerminal::Beep() {
  const std::string bell = TerminfoString("bel");
  WriteAll(STDOUT_FILENO, bell.empty() ? "\a" : bell);
}

void NcursesTerminal::SetTitle(std::string_view cp437_title) {
  if (state_->titles) WriteAll(STDOUT_FILENO, TitleSequence(cp437_title, state_->utf8));
}

void NcursesTerminal::WhenReadable(int fd, std::function<void()> act) {
  state_->watched_fd = fd;
  state_->on_readable = std::move(act);
}

void NcursesTerminal::OfferWindow(bool offer) {
  state_->offer_window = offer;
}

void NcursesTerminal::State::RunWhenReadable() {
  watched_fd = -1;
  std::function<void()> act = std::move(on_readable);
  on_readable = nullptr;
  if (act) act();
}
