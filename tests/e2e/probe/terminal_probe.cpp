// Drives the terminal back end alone, for its end-to-end tests: shows a fixed picture (every
// code page 437 byte, every colour, a cell in the bottom-right corner), the last key read, and
// does what a few Ctrl keys ask. It prints nothing else, so the tests know every byte it sends.
//
//   Ctrl+Q end normally        Ctrl+E crash (a write through a null pointer)
//   Ctrl+A abort               Ctrl+N the too-small notice on and off
//   Ctrl+V cursor on and off   Ctrl+R ask for 80 x 50      Ctrl+B beep

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "system/ending_signals.h"
#include "terminal/ncurses_terminal.h"

namespace {

// A real fault, not a sanitizer's report of one, so the sanitized builds test the same way out.
__attribute__((no_sanitize("undefined"))) void CrashThroughNull() {
  volatile int* volatile nowhere = nullptr;
  *nowhere = 1;
}

void Put(Framebuffer& screen, int row, int column, std::string_view text, int foreground = 7) {
  for (char c : text) {
    if (column > kScreenColumns) break;
    ScreenCell& cell = screen.At(row, column++);
    cell.character = static_cast<uint8_t>(c);
    cell.foreground = static_cast<uint8_t>(foreground);
  }
}

Framebuffer Picture() {
  Framebuffer screen;
  for (int byte = 0; byte < 256; ++byte) {
    screen.At(1 + byte / 32, 1 + byte % 32).character = static_cast<uint8_t>(byte);
  }
  for (int colour = 0; colour < 32; ++colour) {
    ScreenCell& cell = screen.At(10, 1 + colour);
    cell.character = '#';
    cell.foreground = static_cast<uint8_t>(colour);
  }
  for (int colour = 0; colour < 8; ++colour) {
    ScreenCell& cell = screen.At(11, 1 + colour);
    cell.character = 'x';
    cell.background = static_cast<uint8_t>(colour);
  }
  screen.At(kScreenRows, kScreenColumns).character = 'Z';
  return screen;
}

std::string Hex(std::string_view key) {
  std::string text = "key";
  for (char c : key) {
    char byte[4];
    std::snprintf(byte, sizeof byte, " %02x", static_cast<unsigned char>(c));
    text += byte;
  }
  return text;
}

int Run() {
  NcursesTerminal terminal;
  const Framebuffer picture = Picture();
  std::string last_key = "key";
  int keys = 0;
  int resizes = 0;
  bool cursor = false;
  bool notice = false;
  for (;;) {
    if (notice) {
      terminal.PresentSizeNotice({kScreenColumns, kScreenRows}, terminal.Size());
    } else {
      Framebuffer screen = picture;
      Put(screen, 12, 1, last_key);
      const TerminalSize size = terminal.Size();
      Put(screen, 13, 1,
          "keys " + std::to_string(keys) + " resizes " + std::to_string(resizes) + " size " +
              std::to_string(size.columns) + "x" + std::to_string(size.rows));
      terminal.Present(screen, 12, 40, cursor);
    }
    const InputEvent event = terminal.ReadEvent(-1);
    if (event.kind == InputEvent::Kind::Resize) ++resizes;
    if (event.kind != InputEvent::Kind::Key) continue;
    ++keys;
    last_key = Hex(event.key.Text());
    if (event.key == Key::Byte(0x11)) return 0;
    if (event.key == Key::Byte(0x05)) CrashThroughNull();
    if (event.key == Key::Byte(0x01)) std::abort();
    if (event.key == Key::Byte(0x0e)) notice = !notice;
    if (event.key == Key::Byte(0x16)) cursor = !cursor;
    if (event.key == Key::Byte(0x12)) terminal.RequestSize({kScreenColumns, kScreenRows});
    if (event.key == Key::Byte(0x02)) terminal.Beep();
  }
}

}  // namespace

int main() {
  // As the program does: the terminal's restore is one step of the endings.
  InstallEndingSignals();
  try {
    return Run();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "terminal probe: %s\n", error.what());
    return 70;
  }
}
