#pragma once

// What the console needs of a screen and keyboard. The real one is NcursesTerminal; tests use
// ScriptedTerminal. No back-end type ever appears here.

#include <string>

#include "console/screen.h"

struct TerminalSize {
  int columns = 0;
  int rows = 0;
  bool operator==(const TerminalSize&) const = default;
};

struct InputEvent {
  enum class Kind {
    None,           // the timeout passed
    Key,            // `key` holds the key text: one byte, or 0 and a scan code
    ModifierPress,  // Shift, Ctrl or Alt alone, where the host reports it
    Resize,         // the window changed size; Size() tells the new one
  };
  Kind kind = Kind::None;
  std::string key;
};

class Terminal {
 public:
  virtual ~Terminal() = default;

  // Shows the screen; writes only what differs from what the terminal already shows.
  virtual void Present(const Framebuffer& screen, int cursor_row, int cursor_column,
                       bool cursor_visible) = 0;
  // Replaces the screen with a short notice that the window is too small.
  virtual void PresentSizeNotice(TerminalSize needed, TerminalSize found) = 0;
  // One input event; timeout_ms -1 waits without limit, 0 never waits.
  virtual InputEvent ReadEvent(int timeout_ms) = 0;
  virtual TerminalSize Size() = 0;
  // Asks the window to become this size; terminals are free to ignore it.
  virtual void RequestSize(TerminalSize size) = 0;
  virtual void Beep() = 0;
};
