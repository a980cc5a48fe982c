#pragma once

// Everything the program needs of a screen and keyboard: what the console draws and reads, and
// what the program's start wires (the title, news from another thread, the offer of a window).
// Back ends: NcursesTerminal and SdlWindowTerminal; tests use ScriptedTerminal. No back-end type
// ever appears here.

#include <functional>
#include <string>
#include <string_view>

#include "console/key.h"
#include "console/screen.h"

struct TerminalSize {
  int columns = 0;
  int rows = 0;
  bool operator==(const TerminalSize&) const = default;
};

struct InputEvent {
  enum class Kind {
    None,           // the timeout passed
    Key,            // `key` was pressed
    Text,           // `text` was typed (code page 437 bytes, each a key of its own)
    ModifierPress,  // Shift, Ctrl or Alt alone, where the host reports it
    Resize,         // the window changed size; Size() tells the new one
  };
  Kind kind = Kind::None;
  Key key;
  std::string text;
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

  // The window's title (code page 437 text), where there is one.
  virtual void SetTitle(std::string_view /*cp437_title*/) {}
  // Runs `act` once, on the program's thread while it waits for input, when `fd` is readable:
  // how news from another thread reaches the screen. Without a way to watch, `act` never runs.
  virtual void WhenReadable(int /*fd*/, std::function<void()> /*act*/) {}
  // The size notice then also tells that the program can show its screen in a window.
  virtual void OfferWindow(bool /*offer*/) {}
  // While the program waits for the sound rather than for input, a back end that must still
  // answer its display (a window's close request, resize or ping) says how often, in ms (0: it
  // need not), and answers it in AnswerWhileWaiting, without waiting; keys stay for ReadEvent.
  virtual int AnswerIntervalMs() const { return 0; }
  virtual void AnswerWhileWaiting() {}
};
