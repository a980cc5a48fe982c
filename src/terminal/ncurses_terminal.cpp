#include "terminal/ncurses_terminal.h"

#include <curses.h>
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

#include "terminal/ansi_colours.h"
#include "terminal/key_decoder.h"
#include "terminal/size_notice.h"
#include "terminal/terminal_restore.h"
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

// A terminfo string, or empty; the padding marks ("$<5>") only matter to slow terminals.
std::string Capability(const char* name) {
  const char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return {};
  std::string text;
  for (const char* p = value; *p != '\0'; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* end = std::strchr(p, '>');
      if (end != nullptr) {
        p = end;
        continue;
      }
    }
    text += *p;
  }
  return text;
}

void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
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

// Owns the curses screen; ending it gives the terminal back its modes and its main screen.
class CursesScreen {
 public:
  explicit CursesScreen(const termios& modes) : modes_(modes), screen_(Start()) {
    if (screen_ == nullptr) {
      const char* term = std::getenv("TERM");
      throw std::runtime_error(std::string("unknown terminal type: ") + (term ? term : "(unset)"));
    }
  }
  ~CursesScreen() {
    endwin();
    delscreen(screen_);
    tcsetattr(STDIN_FILENO, TCSADRAIN, &modes_);
  }
  CursesScreen(const CursesScreen&) = delete;
  CursesScreen& operator=(const CursesScreen&) = delete;

 private:
  static SCREEN* Start() {
    // The window's real size, not LINES and COLUMNS a shell may have exported long ago.
    use_env(FALSE);
    use_tioctl(TRUE);
    return newterm(nullptr, stdout, stdin);
  }

  termios modes_;
  SCREEN* screen_;
};

}  // namespace

struct NcursesTerminal::State {
  State();
  ~State();
  void DrawRow(int row, const ScreenCell* cells, int count);
  short Pair(int ansi_foreground, int ansi_background);
  void ShowCursor(bool visible);
  void ReadInput();
  void ApplyNewSize();
  void RunWhenReadable();

  bool utf8 = UseLocaleCharacterSet();
  termios saved_modes = TerminalModes();
  // Installed before the screen starts, so curses sees handlers in place and leaves the signals
  // to it; and it outlives the screen.
  TerminalRestore restore;
  CursesScreen curses{saved_modes};
  int colours = 0;                    // 16, 8, or 0 for none
  std::array<wchar_t, 256> glyphs{};  // what each code page 437 byte is shown as
  std::array<short, 16 * 8> pairs{};  // colour pair of each foreground and background, 0 unset
  short next_pair = 1;
  KeyDecoder decoder{KeyDecoderOptions{}};
  Clock::time_point last_input;

  Framebuffer shown;
  int shown_row = 0;
  int shown_column = 0;
  bool shown_cursor = false;
  bool repaint = true;  // the terminal's screen no longer matches `shown`
  bool cursor_on = true;
  std::optional<std::pair<TerminalSize, TerminalSize>> notice;

  bool titles = false;  // the terminal has a window title, and the user's is on its stack
  int watched_fd = -1;
  std::function<void()> on_readable;
};

NcursesTerminal::State::State() {
  raw();  // Ctrl+C is a key here; the console decides what it means
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  ShowCursor(false);

  if (has_colors() && start_color() == OK) {
    colours = COLORS >= 16 ? 16 : (COLORS >= 8 ? 8 : 0);
  }
  for (int byte = 0; byte < 256; ++byte) {
    const auto cp437 = static_cast<uint8_t>(byte);
    const auto shown_as = static_cast<wchar_t>(Cp437ToUnicode(cp437));
    char encoded[MB_LEN_MAX];
    std::mbstate_t state{};
    const bool fits = wcwidth(shown_as) == 1 && std::wcrtomb(encoded, shown_as, &state) > 0;
    glyphs[byte] = fits ? shown_as : static_cast<wchar_t>(Cp437ToAscii(cp437));
  }

  const std::string keypad_on = Capability("smkx");
  titles = HasWindowTitle();
  // Cancel (CAN) first ends any escape sequence the signal may have cut in two.
  const std::string restore_bytes = "\x18" + Capability("sgr0") + Capability("op") +
                                    Capability("cnorm") + Capability("rmkx") + Capability("rmcup") +
                                    std::string(titles ? kPopTitle : "");
  restore.Arm(STDIN_FILENO, saved_modes, STDOUT_FILENO, restore_bytes);

  KeyDecoderOptions options;
  options.terminal_keys = TerminfoKeys([](const char* name) -> const char* {
    const char* value = tigetstr(name);
    return value == reinterpret_cast<const char*>(-1) ? nullptr : value;
  });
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
  // The cursor and editing keys then send what terminfo describes.
  WriteAll(STDOUT_FILENO, keypad_on);
  if (titles) WriteAll(STDOUT_FILENO, kPushTitle);
}

NcursesTerminal::State::~State() {
  if (titles) WriteAll(STDOUT_FILENO, kPopTitle);
  WriteAll(STDOUT_FILENO, Capability("rmkx"));
  ShowCursor(true);
}

short NcursesTerminal::State::Pair(int ansi_foreground, int ansi_background) {
  short& pair = pairs[ansi_background * 16 + ansi_foreground];
  if (pair == 0 && next_pair < COLOR_PAIRS) {
    init_pair(next_pair, static_cast<short>(ansi_foreground), static_cast<short>(ansi_background));
    pair = next_pair++;
  }
  return pair;
}

void NcursesTerminal::State::DrawRow(int row, const ScreenCell* cells, int count) {
  std::array<cchar_t, kScreenColumns> line{};
  for (int column = 0; column < count; ++column) {
    const ScreenCell& cell = cells[column];
    const int foreground = cell.foreground & 15;
    const int background = cell.background & 7;
    attr_t attributes = cell.foreground >= 16 ? A_BLINK : A_NORMAL;
    short pair = 0;
    if (colours == 16) {
      pair = Pair(AnsiColour(foreground), AnsiColour(background));
    } else if (colours == 8) {
      pair = Pair(AnsiColour(foreground & 7), AnsiColour(background));
      if (foreground >= 8) attributes |= A_BOLD;
    } else {
      if (foreground >= 8) attributes |= A_BOLD;
      if (background != 0) attributes |= A_REVERSE;
    }
    const wchar_t text[2] = {glyphs[cell.character], L'\0'};
    setcchar(&line[column], text, attributes, pair, nullptr);
  }
  // Writes the row without moving the cursor or wrapping, also in the bottom-right corner.
  mvadd_wchnstr(row, 0, line.data(), count);
}

void NcursesTerminal::State::ShowCursor(bool visible) {
  if (visible == cursor_on) return;
  curs_set(visible ? 1 : 0);
  cursor_on = visible;
}

void NcursesTerminal::State::ApplyNewSize() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    resize_term(size.ws_row, size.ws_col);
  }
  repaint = true;
}

void NcursesTerminal::State::ReadInput() {
  char buffer[4096];
  const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
  if (n > 0) {
    decoder.Feed(std::string_view(buffer, static_cast<size_t>(n)));
    last_input = Clock::now();
  } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
    // The terminal is gone: end as a hang-up does, through the same restore.
    raise(SIGHUP);
  }
}

NcursesTerminal::NcursesTerminal() : state_(std::make_unique<State>()) {}

NcursesTerminal::~NcursesTerminal() = default;

void NcursesTerminal::Present(const Framebuffer& screen, int cursor_row, int cursor_column,
                              bool cursor_visible) {
  State& s = *state_;
  if (!s.repaint && !s.notice && screen == s.shown && cursor_row == s.shown_row &&
      cursor_column == s.shown_column && cursor_visible == s.shown_cursor) {
    return;
  }
  const int rows = std::min(LINES, kScreenRows);
  const int columns = std::min(COLS, kScreenColumns);
  const bool everything = s.repaint || s.notice.has_value();
  if (everything) {
    erase();
    clearok(curscr, TRUE);
  }
  for (int row = 1; row <= rows; ++row) {
    const ScreenCell* cells = &screen.At(row, 1);
    if (everything || !std::equal(cells, cells + kScreenColumns, &s.shown.At(row, 1))) {
      s.DrawRow(row - 1, cells, columns);
    }
  }
  const bool cursor_shown = cursor_visible && cursor_row <= rows && cursor_column <= columns + 1;
  if (!cursor_shown) s.ShowCursor(false);
  move(std::clamp(cursor_row, 1, rows) - 1,
       std::clamp(std::min(cursor_column, kScreenColumns), 1, columns) - 1);
  refresh();
  if (cursor_shown) s.ShowCursor(true);

  s.shown = screen;
  s.shown_row = cursor_row;
  s.shown_column = cursor_column;
  s.shown_cursor = cursor_visible;
  s.repaint = false;
  s.notice.reset();
}

void NcursesTerminal::PresentSizeNotice(TerminalSize needed, TerminalSize found) {
  State& s = *state_;
  if (!s.repaint && s.notice == std::pair{needed, found}) return;
  s.ShowCursor(false);
  erase();
  clearok(curscr, TRUE);
  const std::vector<std::string> lines = SizeNoticeLines(needed, found, {COLS, LINES});
  for (int row = 0; row < LINES && row < static_cast<int>(lines.size()); ++row) {
    std::array<ScreenCell, kScreenColumns> cells{};
    const int count = std::min(static_cast<int>(lines[row].size()), kScreenColumns);
    for (int column = 0; column < count; ++column) {
      cells[column].character = static_cast<uint8_t>(lines[row][column]);
    }
    s.DrawRow(row, cells.data(), count);
  }
  refresh();
  s.notice = std::pair{needed, found};
  s.repaint = false;
}

InputEvent NcursesTerminal::ReadEvent(int timeout_ms) {
  State& s = *state_;
  std::optional<Clock::time_point> deadline;
  if (timeout_ms >= 0) deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    if (auto key = s.decoder.Next()) return {InputEvent::Kind::Key, key->Text()};
    if (s.restore.TakeResize()) {
      s.ApplyNewSize();
      return {InputEvent::Kind::Resize, {}};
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
  return {COLS, LINES};
}

void NcursesTerminal::RequestSize(TerminalSize size) {
  // xterm's window operation 8: resize the text area to rows x columns.
  WriteAll(STDOUT_FILENO,
           "\x1b[8;" + std::to_string(size.rows) + ";" + std::to_string(size.columns) + "t");
}

void NcursesTerminal::Beep() {
  beep();
}

void NcursesTerminal::SetTitle(std::string_view cp437_title) {
  if (state_->titles) WriteAll(STDOUT_FILENO, TitleSequence(cp437_title, state_->utf8));
}

void NcursesTerminal::WhenReadable(int fd, std::function<void()> act) {
  state_->watched_fd = fd;
  state_->on_readable = std::move(act);
}

void NcursesTerminal::State::RunWhenReadable() {
  watched_fd = -1;
  std::function<void()> act = std::move(on_readable);
  on_readable = nullptr;
  if (act) act();
}
