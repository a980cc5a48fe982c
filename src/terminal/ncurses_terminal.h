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

  // Where the terminal has a title; the user's own comes back at the end.
  void SetTitle(std::string_view cp437_title) override;
  void WhenReadable(int fd, std::function<void()> act) override;
  void OfferWindow(bool offer) override;

 private:
  struct State;
  std::unique_ptr<State> state_;
};
