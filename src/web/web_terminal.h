#pragma once

// The page's Terminal: the screen drawn on a 640 x 400 canvas with the window's glyphs, palette
// and blink clock; keys from the page's key events. It draws only when the picture changes: on
// Present, at the blink's changes while the program waits for a key, and as the bell's flash
// starts and ends.

#include <deque>
#include <string>
#include <string_view>

#include "console/terminal.h"
#include "textmode/console_font.h"
#include "textmode/text_picture.h"
#include "web/page_keys.h"

class WebTerminal final : public Terminal {
 public:
  explicit WebTerminal(const ConsoleFont& font);

  void Present(const Framebuffer& screen, int cursor_row, int cursor_column,
               bool cursor_visible) override;
  void PresentSizeNotice(TerminalSize needed, TerminalSize found) override;
  InputEvent ReadEvent(int timeout_ms) override;
  TerminalSize Size() override { return {kScreenColumns, kScreenRows}; }
  void RequestSize(TerminalSize) override {}
  // The bell is seen, as in the window: the picture in reverse colours until the page's timer
  // calls EndFlash.
  void Beep() override;
  void EndFlash();
  // The page's title.
  void SetTitle(std::string_view cp437_title) override;

  // From the page's key handler: queues what the key means; false when the program has no use
  // for it and the browser may act on it.
  bool Press(const PageKey& key);
  bool HasPendingEvent() const { return !events_.empty(); }

 private:
  void Draw();

  const ConsoleFont& font_;
  Framebuffer screen_;
  TextCursor cursor_;
  double blink_start_ms_;
  BlinkPhase drawn_phase_;
  bool drawn_ = false;
  bool flashing_ = false;
  Picture picture_;
  std::string rgba_;
  std::deque<InputEvent> events_;
};
