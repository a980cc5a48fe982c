#pragma once

// The screen in a window of its own: the 80 x 50 text mode drawn with an 8 x 8 VGA font in the
// VGA's colours, blinking as the VGA blinks, scaled to fill the window at 4:3 (F11 for full
// screen), and the keyboard read as the PC's. Closing the window ends the program as a hang-up
// of its terminal does.
//
// SDL's video must start and run on the program's main thread: construct this there, before the
// sound output starts SDL's audio on its own thread.

#include <functional>
#include <memory>
#include <string_view>

#include "console/terminal.h"
#include "textmode/console_font.h"

class SdlWindowTerminal final : public Terminal {
 public:
  // Draws in `font`; throws std::runtime_error when no window opens.
  explicit SdlWindowTerminal(const ConsoleFont& font);
  ~SdlWindowTerminal() override;
  SdlWindowTerminal(const SdlWindowTerminal&) = delete;
  SdlWindowTerminal& operator=(const SdlWindowTerminal&) = delete;

  void Present(const Framebuffer& screen, int cursor_row, int cursor_column,
               bool cursor_visible) override;
  // The window always holds the whole screen; this only blanks it.
  void PresentSizeNotice(TerminalSize needed, TerminalSize found) override;
  InputEvent ReadEvent(int timeout_ms) override;
  TerminalSize Size() override;
  void RequestSize(TerminalSize size) override;
  // The bell is seen: the picture flashes in reverse colours.
  void Beep() override;

  // A close, a resize, an exposure, the window manager's ping: answered every 20 ms while a note
  // sounds.
  int AnswerIntervalMs() const override { return 20; }
  void AnswerWhileWaiting() override;

  void SetTitle(std::string_view cp437_title) override;
  // News from another thread wakes the wait for events.
  void WhenReadable(int fd, std::function<void()> act) override;

 private:
  struct State;
  std::unique_ptr<State> state_;
};
