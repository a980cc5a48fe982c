#pragma once

// The real terminal: code page 437 shown as Unicode, the 16 text colours, PC key codes, and the
// terminal restored on every way out (normal end, exceptions, SIGTERM, SIGHUP, fatal signals)
// and while stopped. Each frame leaves in one write of only the cells that changed; of ncurses
// only the terminal descriptions (terminfo) are used.

#include <functional>
#include <memory>
#include <string_view>

#include "console/terminal.h"

class NcursesTerminal final : public Terminal {
 public:
  NcursesTerminal();            // takes over the terminal on standard input and output
  ~NcursesTerminal() override;  // restores it
  NcursesTerminal(const NcursesTerminal&) = delete;
  NcursesTerminal& operator=(const NcursesTerminal&) = delete;

  void Present(const Framebuffer& screen, int cursor_row, int cursor_column,
               bool cursor_visible) override;
  void PresentSizeNotice(TerminalSize needed, TerminalSize found) override;
  InputEvent ReadEvent(int timeout_ms) override;
  TerminalSize Size() override;
  void RequestSize(TerminalSize size) override;
  void Beep() override;

  // The window's title (code page 437 text), where the terminal has one; the user's own comes
  // back at the end.
  void SetTitle(std::string_view cp437_title);
  // Runs `act` once, on the program's thread while it waits for input, when `fd` is readable:
  // how news from another thread reaches the screen.
  void WhenReadable(int fd, std::function<void()> act);
  // The size notice then also tells that the program can show its screen in a window.
  void OfferWindow(bool offer);

 private:
  struct State;
  std::unique_ptr<State> state_;
};
