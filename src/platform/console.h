#pragma once

// The one service through which the program uses the screen and the keyboard: an 80 x 50
// framebuffer with colours and a cursor, printing that wraps and scrolls, the key queue, and the
// line input. It presents the framebuffer to the Terminal at most once per poll and always before
// it blocks, and only when something changed.

#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "platform/screen.h"
#include "platform/terminal.h"

class Console {
 public:
  explicit Console(Terminal& terminal);

  // Makes sure the terminal shows at least 80 x 50 (asking it to grow, then showing a notice
  // until the user enlarges it); blanks the screen, cursor to 1,1. Refusing the notice (Esc or
  // Ctrl+C) is error 5.
  void SetScreenSize(int columns, int rows);
  void SetForeground(int colour);
  void MoveCursor(int row, int column);
  void ClearScreen();
  void PrintText(std::string_view text, bool end_line);

  // Takes the oldest waiting key text, or gives "" at once.
  std::string PollKey();
  // Waits for the next key press (keys already waiting do not count) and takes nothing.
  void WaitKeyPress();
  // Line input: the prompt, one edited line, the value read from it ("Redo from start" until
  // it reads). Ctrl+C prints "*Break*" and ends the program (throws ProgramEnd).
  std::string InputText(std::string_view prompt);
  float InputNumber(std::string_view prompt);

  // Takes the next key text, waiting without spinning: what a loop of PollKey until a key
  // comes gives, for the pages and menus that poll that way.
  std::string WaitForKey();
  // Blocks until input arrives, unless the screen changed since the previous call: lets a loop
  // that polls without waiting sleep while a pass leaves everything as it was.
  void WaitWhileIdle();
  void Beep();

  const Framebuffer& Screen() const { return screen_; }
  int CursorRow() const { return row_; }
  int CursorColumn() const { return column_; }
  int Foreground() const { return foreground_; }
  // The sizes involved when the user refused to enlarge a too-small window.
  std::optional<TerminalSize> RefusedSize() const { return refused_size_; }

 private:
  Terminal& terminal_;
  Framebuffer screen_;
  int row_ = 1;
  int column_ = 1;
  int foreground_ = 7;
  int background_ = 0;
  std::deque<std::string> keys_;
  std::optional<TerminalSize> refused_size_;
};
