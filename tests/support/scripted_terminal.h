#pragma once

// A Terminal for tests: keys come from a script, and what the console presented can be read back.
//
// Script syntax: every plain character is one key (its byte; code page 437 bytes are fine).
// Names in angle brackets stand for the other keys and events:
//   <Enter> <Up> <F1> <Ctrl+Left> <Alt+X> ... any key by its name (console/key.h), in any case
//   <lt>               the "<" key itself
//   <shift>            a modifier pressed alone (a ModifierPress event)
//   <text:BYTES>       typed text arriving in one event, as a window's text input brings it
//   <resize:COLSxROWS> the window becomes that size (a Resize event)
//   <wait>             the user pauses before typing on
//
// Timing model: everything up to the next <wait> is typed ahead. A read that does not wait (a
// poll, timeout 0) gets those events one by one and gets None at a <wait>. A read without a time
// limit (timeout -1) steps over the <wait> and gets the event after it, so a wait for a new key
// press needs "<wait>x", as on a real keyboard. A read with a time limit takes what is typed
// ahead but gets None at a <wait> (the pause outlasts any limit) and leaves the <wait> in place.
//
// When the script has run out, polls and limited reads get None and a read without limit throws
// ScriptEnd, so a test ends where the program would wait for the user. A program that only polls
// also gets ScriptEnd after 1,000,000 empty reads in a row, so a test of an endless loop ends.

#include <deque>
#include <string>
#include <string_view>

#include "console/screen.h"
#include "console/terminal.h"

// Thrown when the program waits for input and the script has run out.
struct ScriptEnd {};

// The 80 bytes of a framebuffer row, trailing blanks removed.
std::string RowText(const Framebuffer& screen, int row);

class ScriptedTerminal final : public Terminal {
 public:
  explicit ScriptedTerminal(std::string_view keys = "", TerminalSize size = {80, 50});
  // Appends to the script, same syntax.
  void AddKeys(std::string_view keys);

  // The last presented state.
  const Framebuffer& Shown() const { return shown_; }
  // The 80 bytes of a row, trailing blanks removed.
  std::string RowText(int row) const { return ::RowText(shown_, row); }
  int ForegroundAt(int row, int column) const { return shown_.At(row, column).foreground; }
  int CursorRow() const { return cursor_row_; }
  int CursorColumn() const { return cursor_column_; }
  bool CursorVisible() const { return cursor_visible_; }

  int PresentCount() const { return present_count_; }
  // Presents that showed something else than the one before: a real terminal writes nothing
  // for the others.
  int NewFrameCount() const { return new_frame_count_; }
  int BeepCount() const { return beep_count_; }
  int SizeNoticeCount() const { return size_notice_count_; }
  TerminalSize NoticeFound() const { return notice_found_; }
  int SizeRequestCount() const { return size_request_count_; }
  // True while the size notice is the last thing shown.
  bool ShowingSizeNotice() const { return showing_notice_; }
  // Every step of the script has been read.
  bool ScriptEmpty() const { return script_.empty(); }

  void Present(const Framebuffer& screen, int cursor_row, int cursor_column,
               bool cursor_visible) override;
  void PresentSizeNotice(TerminalSize needed, TerminalSize found) override;
  InputEvent ReadEvent(int timeout_ms) override;
  TerminalSize Size() override { return size_; }
  void RequestSize(TerminalSize) override { ++size_request_count_; }
  void Beep() override { ++beep_count_; }

 private:
  struct Step {
    enum class Kind { Event, Wait, Resize };
    Kind kind;
    InputEvent event;
    TerminalSize size;
  };
  InputEvent NothingYet();

  std::deque<Step> script_;
  TerminalSize size_;
  long empty_reads_ = 0;

  Framebuffer shown_;
  int cursor_row_ = 1;
  int cursor_column_ = 1;
  bool cursor_visible_ = false;
  bool showing_notice_ = false;
  TerminalSize notice_found_;
  int present_count_ = 0;
  int new_frame_count_ = 0;
  int beep_count_ = 0;
  int size_notice_count_ = 0;
  int size_request_count_ = 0;
};
