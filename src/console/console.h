#pragma once

// The one service through which the program uses the screen and the keyboard: an 80 x 50
// framebuffer with colours and a cursor, printing that wraps and scrolls, the key queue, and the
// line input. It presents the framebuffer to the Terminal at most once per poll and always before
// it blocks, and only when a cell was written or the cursor moved since.

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/key.h"
#include "console/screen.h"
#include "console/terminal.h"

struct LineEdit;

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
  void PrintText(std::string_view text);  // the cursor stays after the text
  void PrintLine(std::string_view text);  // the text, then a line end

  // Keys waiting beyond this (a huge paste) are refused with a beep.
  static constexpr std::size_t kKeyQueueLimit = 4096;

  // Takes the oldest waiting key, or gives no key at once.
  Key PollKey();
  // Waits for the next key press (keys already waiting do not count) and takes nothing.
  void WaitKeyPress();
  // Line input: the prompt, one edited line, the value read from it ("Redo from start" until
  // it reads). Ctrl+C prints "*Break*" and ends the program (throws ProgramEnd).
  std::string InputText(std::string_view prompt);
  float InputNumber(std::string_view prompt);

  // Takes the next key, waiting without spinning: what a loop of PollKey until a key comes
  // gives, for the pages and menus that poll that way.
  Key WaitForKey();
  // Blocks until input arrives, unless the screen changed since the previous call: lets a loop
  // that polls without waiting sleep while a pass leaves everything as it was.
  void WaitWhileIdle();
  void Beep();
  // Shows the terminal everything printed so far (writes nothing when nothing changed): for the
  // waits the console does not see, as while a note plays.
  void Present();

  // Frames shown when their sound is heard (playback's highlight; console_held.cpp). Given a
  // clock that tells when the sound's sample s is heard, HoldFrame keeps the screen as printed so
  // far to be shown no earlier than the moment of `sample`: frames are shown in order, each once
  // its moment has come, and what is printed later waits behind them. Without a clock nothing
  // is held.
  void SetHeardClock(std::function<int64_t(uint64_t sample)> heard_at_ns);
  void HoldFrame(uint64_t sample);
  // When the oldest held frame is due, if one is held: for the waits the console does not see.
  std::optional<int64_t> NextShowingNs() const;
  // Lets go of the held frames: the next present shows the screen as it is now.
  void ShowHeldFramesNow() { held_.clear(); }

  const Framebuffer& Screen() const { return screen_; }
  int CursorRow() const { return row_; }
  int CursorColumn() const { return column_; }
  int Foreground() const { return foreground_; }
  bool CursorVisible() const { return cursor_visible_; }
  // The window size found when the user refused to enlarge a too-small window.
  std::optional<TerminalSize> RefusedSize() const { return refused_size_; }

 private:
  struct Position {
    int row;
    int column;
  };
  // What the screen looked like at some moment; `version` makes the comparison cheap when
  // nothing was written since.
  struct Snapshot {
    uint64_t version = ~uint64_t{0};
    Framebuffer screen;
    int row = 0;
    int column = 0;
    bool cursor_visible = false;
  };
  // What was last handed to the terminal.
  struct Presented {
    uint64_t version = ~uint64_t{0};
    int row = 0;
    int column = 0;
    bool cursor_visible = false;
    bool operator==(const Presented&) const = default;
  };

  // Printing (console_print.cpp).
  void PrintCharacter(uint8_t character);
  void WriteCharacter(uint8_t character);
  void NextRow();
  void Scroll();
  void PutCell(Position at, uint8_t character);
  void BlankRows(int first_row, int last_row);

  // A frame kept to be shown when its sound is heard.
  struct HeldFrame {
    uint64_t sample;
    Framebuffer screen;
    Presented state;
  };
  // More would only be waiting behind a device far behind the program: the oldest goes out.
  static constexpr std::size_t kHeldFramesLimit = 64;

  // Presenting and reading events (console_keys.cpp).
  bool ChangedSince(Snapshot& snapshot);
  void PresentIfChanged();
  Presented CurrentState() const;
  // Shows the held frames whose time has come; true while frames are still held.
  bool PresentDueHeldFrames();
  void PresentHeld(const HeldFrame& frame);
  // How long a wait for input may block: until the next held frame is due (-1: no limit).
  int InputWaitMs() const;
  InputEvent::Kind ReadOneEvent(int timeout_ms);
  void QueueEventKeys(const InputEvent& event);
  void QueueKey(Key key);
  void DrainAvailable();
  Key TakeKey();

  // The window size (console.cpp).
  void AwaitResize(int timeout_ms);
  void ShowSizeNotice();
  bool TerminalBigEnough();

  // Line input (console_line.cpp, console_input.cpp).
  std::string EditLine(std::string_view prompt);
  Key NextInputKey();
  Position NextInputPosition(Position from);
  void DrawInput(const LineEdit& line);
  [[noreturn]] void Break();
  void RedoFromStart(bool overflow);

  Terminal& terminal_;
  Framebuffer screen_;
  uint64_t screen_version_ = 0;  // counts changed cells
  int row_ = 1;
  int column_ = 1;  // 81 once a character went into column 80: the next one wraps
  int foreground_ = 7;
  int background_ = 0;
  bool cursor_visible_ = false;  // only while a line is being edited
  std::deque<Key> keys_;
  bool refusing_keys_ = false;  // the queue was full; one beep per run of refused keys

  Presented presented_;
  std::function<int64_t(uint64_t)> heard_at_ns_;
  std::deque<HeldFrame> held_;
  Snapshot idle_check_;
  bool force_present_ = false;  // the terminal lost what it showed (a resize, the notice)

  bool screen_size_set_ = false;  // the notice is only for a program that asked for 80 x 50
  std::optional<TerminalSize> refused_size_;

  // Where each character of the edited line stands; the rows move up when the screen scrolls.
  std::vector<Position> input_cells_;
  std::size_t input_drawn_length_ = 0;
};
